#pragma once

#include <QCoreApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Types "a" into a widget at a steady pace from a thread of its own, posting
// each key press as the window system delivers keys, however busy the UI
// thread is; `typed` runs on that thread just before each key is posted.
class Typist {
public:
    Typist(QWidget& target, std::chrono::milliseconds every, std::function<void()> typed = {})
    {
        // Made on the UI thread: a key event asks for it, and it is a child of the application.
        QInputDevice::primaryKeyboard();
        QWidget* receiver = &target;
        thread = std::thread([this, receiver, every, typed = std::move(typed)] {
            while (!stopping) {
                std::this_thread::sleep_for(every);
                if (stopping)
                    break;
                if (typed)
                    typed();
                ++posted;
                QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                                                    QStringLiteral("a")));
            }
        });
    }
    ~Typist() { stop(); }
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;

    // No key is posted after this returns.
    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }
    int keys() const { return posted; }

private:
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<int> posted{0};
};
