#pragma once

#include <QByteArrayView>
#include <QString>

struct cmark_node;

// One parse of a Markdown text with the GitHub extensions (tables,
// strikethrough, autolinks, task lists); the tree goes with it.
class MarkdownTree {
public:
    explicit MarkdownTree(QByteArrayView utf8);
    ~MarkdownTree();
    MarkdownTree(const MarkdownTree&) = delete;
    MarkdownTree& operator=(const MarkdownTree&) = delete;

    cmark_node* root() const { return m_root; }

    // A node's text (a code block's code, a text run's words), or nothing.
    static QString literal(cmark_node* node);

private:
    cmark_node* m_root = nullptr;
};
