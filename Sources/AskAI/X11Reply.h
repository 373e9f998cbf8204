#pragma once

#include <cstdlib>
#include <memory>

// An xcb reply, owned: xcb hands each one to its caller to free().
struct X11FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

template <typename T>
using X11Reply = std::unique_ptr<T, X11FreeReply>;
