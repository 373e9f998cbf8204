#pragma once

// The emphasis and size of a push button of the interface.
struct VORNButtonStyle {
    enum class Kind { primary, destructive, normal, plain };
    enum class Size { small, regular };

    Kind kind = Kind::normal;
    Size size = Size::regular;

    bool operator==(const VORNButtonStyle&) const = default;
};
