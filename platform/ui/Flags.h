#pragma once

#include <type_traits>

namespace ui {

// Opt-in bit operators for the flag enumerations of this layer (control events and states,
// autoresizing masks, animation options, swipe directions).
template <typename E>
struct IsFlagSet : std::false_type { };

template <typename E>
concept FlagSet = IsFlagSet<E>::value;

template <FlagSet E>
constexpr E operator|(E a, E b)
{
    using U = std::underlying_type_t<E>;
    return static_cast<E>(static_cast<U>(a) | static_cast<U>(b));
}

template <FlagSet E>
constexpr E operator&(E a, E b)
{
    using U = std::underlying_type_t<E>;
    return static_cast<E>(static_cast<U>(a) & static_cast<U>(b));
}

template <FlagSet E>
constexpr E operator~(E a)
{
    using U = std::underlying_type_t<E>;
    return static_cast<E>(~static_cast<U>(a));
}

template <FlagSet E>
constexpr E& operator|=(E& a, E b)
{
    return a = a | b;
}

template <FlagSet E>
constexpr E& operator&=(E& a, E b)
{
    return a = a & b;
}

// True when `set` holds any bit of `flags`.
template <FlagSet E>
constexpr bool hasAny(E set, E flags)
{
    using U = std::underlying_type_t<E>;
    return (static_cast<U>(set) & static_cast<U>(flags)) != 0;
}

} // namespace ui
