// Resizes the X screen as a monitor change would: set-screen-size W H.
// Xvfb offers one mode of its start size only, and a mode that xrandr
// makes dies with xrandr before it can be used; here one connection makes
// the mode, gives it to the output and its CRTC, and sizes the screen.
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "set-screen-size: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return fail("usage: set-screen-size WIDTH HEIGHT");
    const auto width = static_cast<std::uint16_t>(std::atoi(argv[1]));
    const auto height = static_cast<std::uint16_t>(std::atoi(argv[2]));
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return fail("no X display");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    xcb_randr_get_screen_resources_reply_t *res =
        xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, root), nullptr);
    if (!res || res->num_crtcs < 1 || res->num_outputs < 1)
        return fail("no CRTC or output");
    const xcb_randr_crtc_t crtc = xcb_randr_get_screen_resources_crtcs(res)[0];
    xcb_randr_output_t output = xcb_randr_get_screen_resources_outputs(res)[0];

    // A mode of that size if there is one, else a new one.
    xcb_randr_mode_t mode = 0;
    const xcb_randr_mode_info_t *modes = xcb_randr_get_screen_resources_modes(res);
    for (int i = 0; i < xcb_randr_get_screen_resources_modes_length(res); ++i)
        if (modes[i].width == width && modes[i].height == height)
            mode = modes[i].id;
    if (!mode) {
        const std::string name = std::to_string(width) + "x" + std::to_string(height);
        xcb_randr_mode_info_t info = {};
        info.width = width;
        info.height = height;
        info.htotal = width;
        info.vtotal = height;
        info.dot_clock = std::uint32_t(width) * height * 60;
        info.name_len = static_cast<std::uint16_t>(name.size());
        xcb_randr_create_mode_reply_t *made = xcb_randr_create_mode_reply(
            c, xcb_randr_create_mode(c, root, info, std::uint32_t(name.size()), name.c_str()), nullptr);
        if (!made)
            return fail("the mode was refused");
        mode = made->mode;
        free(made);
        xcb_randr_add_output_mode(c, output, mode);
    }

    xcb_randr_get_crtc_info_reply_t *now =
        xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, crtc, res->config_timestamp), nullptr);
    if (!now)
        return fail("no CRTC information");
    const auto mm = [](std::uint16_t pixels) {
        return std::uint32_t(pixels) * 254 / 960;
    };
    const bool growing = width > now->width || height > now->height;
    const auto sizeScreen = [&] {
        xcb_generic_error_t *e = xcb_request_check(
            c, xcb_randr_set_screen_size_checked(c, root, width, height, mm(width), mm(height)));
        free(e);
        return e == nullptr;
    };
    // The screen must always hold the CRTC: grow it first, shrink it last.
    if (growing && !sizeScreen())
        return fail("the screen size was refused");
    xcb_randr_set_crtc_config_reply_t *set = xcb_randr_set_crtc_config_reply(
        c,
        xcb_randr_set_crtc_config(c, crtc, XCB_CURRENT_TIME, res->config_timestamp, 0, 0, mode,
                                  XCB_RANDR_ROTATION_ROTATE_0, 1, &output),
        nullptr);
    if (!set || set->status != XCB_RANDR_SET_CONFIG_SUCCESS)
        return fail("the CRTC was refused the mode");
    if (!growing && !sizeScreen())
        return fail("the screen size was refused");
    const bool failed = xcb_connection_has_error(c);
    free(set);
    free(now);
    free(res);
    xcb_disconnect(c);
    return failed ? fail("the X connection broke") : 0;
}
