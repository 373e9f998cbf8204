/*
 * A stand-in for a launcher or a terminal under a Wayland compositor: one
 * small window that takes the keyboard, and activation tokens it asks for on
 * demand, as a launcher does before it starts a program.
 *
 *   vorn-test-token-source TITLE
 *
 * Prints "ready" once its window has the keyboard. Each line "token" on
 * standard input asks for a token bound to that window and the last keyboard
 * serial and prints "token <value>". Ends when standard input closes.
 */
#define _GNU_SOURCE
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

enum { kWidth = 240, kHeight = 120 };

/* The state shared by the callbacks, each of which gets it as its data pointer. It lives in main's
   frame for the whole run. The registry fills in the interfaces first; the buffer and the surface
   are made after that. */
struct source {
    struct wl_display* display;
    struct wl_compositor* compositor;
    struct wl_shm* shm;
    struct xdg_wm_base* shell;
    struct wl_seat* seat;
    struct wl_keyboard* keyboard;
    struct xdg_activation_v1* activation;
    struct wl_surface* surface;
    struct wl_buffer* buffer;
    /* From the latest keyboard enter or key event, and 0 before the first. A token request sends
       it to show which input it follows. */
    uint32_t serial;
    int focused;
    /* Keeps "ready" to a single line, however often the focus comes back. */
    int announced;
};

/* Standard output is fully buffered when it is a pipe, so without the flush a parent waiting for
   the line would not see it. */
static void say(const char* line)
{
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

/* The layout is not needed, but each keymap event hands over an open descriptor that this side has
   to close. */
static void keymap(void* data, struct wl_keyboard* keyboard, uint32_t format, int32_t fd, uint32_t size)
{
    (void)data, (void)keyboard, (void)format, (void)size;
    close(fd);
}

/* The serial of gaining the focus counts as well as that of a key, so a token can be asked for
   before any key is pressed. */
static void enter(void* data, struct wl_keyboard* keyboard, uint32_t serial, struct wl_surface* surface,
                  struct wl_array* keys)
{
    (void)keyboard, (void)surface, (void)keys;
    struct source* source = data;
    source->serial = serial;
    source->focused = 1;
    if (!source->announced) {
        source->announced = 1;
        say("ready");
    }
}

static void leave(void* data, struct wl_keyboard* keyboard, uint32_t serial, struct wl_surface* surface)
{
    (void)keyboard, (void)serial, (void)surface;
    ((struct source*)data)->focused = 0;
}

/* Runs for presses and releases alike, so either one renews the serial. */
static void key(void* data, struct wl_keyboard* keyboard, uint32_t serial, uint32_t time, uint32_t code,
                uint32_t state)
{
    (void)keyboard, (void)time, (void)code, (void)state;
    ((struct source*)data)->serial = serial;
}

static void modifiers(void* data, struct wl_keyboard* keyboard, uint32_t serial, uint32_t depressed,
                      uint32_t latched, uint32_t locked, uint32_t group)
{
    (void)data, (void)keyboard, (void)serial, (void)depressed, (void)latched, (void)locked, (void)group;
}

static void repeat(void* data, struct wl_keyboard* keyboard, int32_t rate, int32_t delay)
{
    (void)data, (void)keyboard, (void)rate, (void)delay;
}

/* The entries are matched to the protocol's events by position. Events of no interest still need a
   handler, because libwayland aborts when it has to call a null entry. */
static const struct wl_keyboard_listener keyboardListener = {keymap, enter, leave, key, modifiers, repeat};

/* A seat can announce its capabilities more than once. A keyboard added after the start is picked
   up here, and the null check keeps a repeated announcement from making a second object. */
static void capabilities(void* data, struct wl_seat* seat, uint32_t caps)
{
    struct source* source = data;
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !source->keyboard) {
        source->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(source->keyboard, &keyboardListener, source);
    }
}

static void seatName(void* data, struct wl_seat* seat, const char* name)
{
    (void)data, (void)seat, (void)name;
}

static const struct wl_seat_listener seatListener = {capabilities, seatName};

/* A compositor may treat a client that leaves pings unanswered as hung. */
static void ping(void* data, struct xdg_wm_base* shell, uint32_t serial)
{
    (void)data;
    xdg_wm_base_pong(shell, serial);
}

static const struct xdg_wm_base_listener shellListener = {ping};

/* Runs for each interface the compositor offers and binds those needed here. With several seats,
   the first one is kept. */
static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)version;
    struct source* source = data;
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        source->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        source->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        source->shell = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(source->shell, &shellListener, source);
    } else if (strcmp(interface, wl_seat_interface.name) == 0 && !source->seat) {
        source->seat = wl_registry_bind(registry, name, &wl_seat_interface, 5);
        /* Added before control returns to the dispatcher, so the capabilities event that answers
           the bind finds its listener. */
        wl_seat_add_listener(source->seat, &seatListener, source);
    } else if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
        source->activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

static void globalRemove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registryListener = {global, globalRemove};

/* Makes a window image in memory shared with the compositor. A row is 240 * 4 = 960 bytes, and 120
   rows make 115200 bytes. Returns NULL when the memory cannot be created or mapped. */
static struct wl_buffer* whiteBuffer(struct wl_shm* shm)
{
    const int stride = kWidth * 4;
    const int size = stride * kHeight;
    const int fd = memfd_create("token-source", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0)
        return NULL;
    void* pixels = mmap(NULL, (size_t)size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED)
        return NULL;
    /* With all bytes 0xff, each XRGB pixel is white. */
    memset(pixels, 0xff, (size_t)size);
    munmap(pixels, (size_t)size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
    /* The buffer keeps the pool's memory alive, and libwayland duplicates the descriptor when it
       queues the request, so both can be let go here. */
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

/* A buffer may be attached only once a configure event has been acknowledged, so the window is
   first drawn, and thereby mapped, from here. Later events attach the same buffer again, whatever
   size they suggest. */
static void configure(void* data, struct xdg_surface* surface, uint32_t serial)
{
    struct source* source = data;
    xdg_surface_ack_configure(surface, serial);
    wl_surface_attach(source->surface, source->buffer, 0, 0);
    wl_surface_damage(source->surface, 0, 0, kWidth, kHeight);
    wl_surface_commit(source->surface);
}

static const struct xdg_surface_listener surfaceListener = {configure};

/* The line has the form LauncherWindow::token() parses. A token object yields one value, so it is
   destroyed once that has arrived. */
static void tokenDone(void* data, struct xdg_activation_token_v1* token, const char* value)
{
    (void)data;
    printf("token %s\n", value);
    fflush(stdout);
    xdg_activation_token_v1_destroy(token);
}

static const struct xdg_activation_token_v1_listener tokenListener = {tokenDone};

/* Serial and surface have to be set before the commit, which ends the request's setup. The value
   is not available on return: it arrives through tokenDone when main's loop dispatches the answer. */
static void requestToken(struct source* source)
{
    struct xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(source->activation);
    xdg_activation_token_v1_add_listener(token, &tokenListener, source);
    xdg_activation_token_v1_set_serial(token, source->serial, source->seat);
    xdg_activation_token_v1_set_surface(token, source->surface);
    xdg_activation_token_v1_commit(token);
    wl_display_flush(source->display);
}

int main(int argc, char** argv)
{
    struct source source = {0};
    source.display = wl_display_connect(NULL);
    if (!source.display) {
        fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(source.display), &registryListener, &source);
    /* Waits until the compositor has handled the registry request, so global has run for the
       interfaces on offer before they are checked. */
    wl_display_roundtrip(source.display);
    if (!source.compositor || !source.shm || !source.shell || !source.seat || !source.activation) {
        fprintf(stderr, "the compositor lacks a needed interface\n");
        return 1;
    }
    source.buffer = whiteBuffer(source.shm);
    source.surface = wl_compositor_create_surface(source.compositor);
    struct xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(source.shell, source.surface);
    xdg_surface_add_listener(xdgSurface, &surfaceListener, &source);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_set_title(toplevel, argc > 1 ? argv[1] : "Token Source");
    xdg_toplevel_set_app_id(toplevel, "vorn-test-token-source");
    /* This commit carries no buffer; it asks for the first configure event, whose handler then
       attaches one. */
    wl_surface_commit(source.surface);

    char line[64];
    for (;;) {
        /* Preparing to read fails while events are still queued, so those are dispatched first.
           Once it succeeds, the read has to be either carried out or cancelled, as the branches
           below do. */
        while (wl_display_prepare_read(source.display) != 0)
            wl_display_dispatch_pending(source.display);
        /* Requests queued by the handlers have to leave before poll sleeps, or the compositor
           would have nothing to answer and the wait might not end. */
        wl_display_flush(source.display);
        struct pollfd fds[2] = {{wl_display_get_fd(source.display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        /* An interrupted poll goes on with revents still zero from the initialiser, so the read is
           cancelled, standard input is left alone and the loop starts again. */
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            wl_display_cancel_read(source.display);
            return 1;
        }
        if (fds[0].revents & POLLIN) {
            if (wl_display_read_events(source.display) != 0)
                return 1;
        } else {
            wl_display_cancel_read(source.display);
        }
        if (wl_display_dispatch_pending(source.display) < 0)
            return 1;
        /* A closed pipe with nothing left in it can report POLLHUP without POLLIN. Testing for
           both lets fgets see the end of input and the program exit. */
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            if (!fgets(line, sizeof line, stdin))
                return 0;
            if (strncmp(line, "token", 5) == 0)
                requestToken(&source);
        }
    }
}
