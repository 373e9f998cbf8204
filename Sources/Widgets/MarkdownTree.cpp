#include "Widgets/MarkdownTree.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

MarkdownTree::MarkdownTree(QByteArrayView utf8)
{
    cmark_gfm_core_extensions_ensure_registered();
    // Default options: raw HTML is not let through by any renderer of ours,
    // since we never render it.
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char* name : {"table", "strikethrough", "autolink", "tasklist", "tagfilter"}) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, utf8.data(), size_t(utf8.size()));
    m_root = cmark_parser_finish(parser);
    cmark_parser_free(parser);
}

MarkdownTree::~MarkdownTree()
{
    cmark_node_free(m_root);
}

QString MarkdownTree::literal(cmark_node* node)
{
    const char* text = cmark_node_get_literal(node);
    return text ? QString::fromUtf8(text) : QString();
}
