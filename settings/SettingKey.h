#pragma once

#include <QString>
#include <optional>
#include <type_traits>

namespace varnelo {

// What a key reads as while the settings file holds no usable value for it:
// a constant, or a function called at the read, for a default that depends on
// the machine or the moment (the home directory, today's date). Text
// constants are UTF-8 literals: QString has no compile-time form.
template <typename T> class SettingDefault {
public:
    using Constant = std::conditional_t<std::is_same_v<T, QString>, const char*, T>;
    using Compute = T (*)();

    constexpr SettingDefault(Constant value) : constant_(value) {}
    constexpr SettingDefault(Compute compute) : compute_(compute) {}

    T operator()() const {
        if (compute_)
            return compute_();
        if constexpr (std::is_same_v<T, QString>)
            return QString::fromUtf8(constant_);
        else
            return constant_;
    }

private:
    Constant constant_{};
    Compute compute_ = nullptr;
};

// A key of the settings file, the type of its value and its default: every
// reader of the key gets the same default. A key of type std::optional<U>
// stores a U and reads as nothing when none is stored, for a default that only
// its reader can know (the last device of the sound server's list).
template <typename T> struct SettingKey {
    const char* section;
    const char* name;
    SettingDefault<T> defaultValue;
};

namespace setting_key_detail {
template <typename T> struct Stored { using Type = T; };
template <typename U> struct Stored<std::optional<U>> { using Type = U; };
} // namespace setting_key_detail

// What the file holds for a key of type T.
template <typename T> using StoredSettingType = typename setting_key_detail::Stored<T>::Type;

} // namespace varnelo
