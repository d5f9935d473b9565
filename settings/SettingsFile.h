#pragma once

#include "settings/SettingKey.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <type_traits>

namespace varnelo {

class PrivateProfile;

// The one settings object ("Varn.ini"). Every read goes to the file (a parsed
// copy is reused while the file on disk is unchanged) and every write reaches
// the file at once, replacing it atomically. A missing file, section or key,
// or a value that does not parse as its type, reads as the default: the key's
// own (settings/SettingsKeys.h) or, through the untyped functions, the
// caller's. A read never creates anything. A refused write throws
// AppError("Unable to write to Varn.ini"). GUI thread only.
class SettingsFile {
public:
    explicit SettingsFile(const QString& path);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // $XDG_CONFIG_HOME/varnelo/Varn.ini (~/.config/varnelo/Varn.ini when unset).
    static QString defaultPath();
    QString path() const;

    QString readString(const QString& section, const QString& key, const QString& def) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    int readInteger(const QString& section, const QString& key, int def) const;
    void writeInteger(const QString& section, const QString& key, int value);
    bool readBool(const QString& section, const QString& key, bool def) const;
    void writeBool(const QString& section, const QString& key, bool value);
    // The locale's long time and short date formats, as times and dates are
    // stored and shown.
    static QString longTimeFormat();
    static QString shortDateFormat();
    // Times and dates use the locale's long time and short date formats.
    QTime readTime(const QString& section, const QString& key, const QTime& def) const;
    void writeTime(const QString& section, const QString& key, const QTime& value);
    QDate readDate(const QString& section, const QString& key, const QDate& def) const;
    void writeDate(const QString& section, const QString& key, const QDate& value);

    // The stored value of a typed key, or the key's default.
    template <typename T> T read(const SettingKey<T>& key) const;
    template <typename T>
    void write(const SettingKey<T>& key, const std::type_identity_t<StoredSettingType<T>>& value);

    // A typed key read with the caller's own default, the form of the readers
    // that do not yet take the key's.
    template <typename T>
    T read(const SettingKey<T>& key, const std::type_identity_t<T>& def) const;

private:
    // What the file holds under the key as a value of the type, if anything.
    std::optional<QString> storedString(const QString& section, const QString& key) const;
    std::optional<int> storedInteger(const QString& section, const QString& key) const;
    std::optional<bool> storedBool(const QString& section, const QString& key) const;
    std::optional<QTime> storedTime(const QString& section, const QString& key) const;
    std::optional<QDate> storedDate(const QString& section, const QString& key) const;
    template <typename V> std::optional<V> stored(const char* section, const char* name) const;

    PrivateProfile* profile_;
};

template <typename V>
std::optional<V> SettingsFile::stored(const char* section, const char* name) const {
    const QString sectionName = QLatin1String(section);
    const QString keyName = QLatin1String(name);
    if constexpr (std::is_same_v<V, bool>)
        return storedBool(sectionName, keyName);
    else if constexpr (std::is_same_v<V, int>)
        return storedInteger(sectionName, keyName);
    else if constexpr (std::is_same_v<V, QString>)
        return storedString(sectionName, keyName);
    else if constexpr (std::is_same_v<V, QTime>)
        return storedTime(sectionName, keyName);
    else {
        static_assert(std::is_same_v<V, QDate>, "a type the settings file does not store");
        return storedDate(sectionName, keyName);
    }
}

template <typename T> T SettingsFile::read(const SettingKey<T>& key) const {
    if (auto value = stored<StoredSettingType<T>>(key.section, key.name))
        return *value;
    return key.defaultValue();
}

template <typename T>
void SettingsFile::write(const SettingKey<T>& key,
                         const std::type_identity_t<StoredSettingType<T>>& value) {
    using V = StoredSettingType<T>;
    const QString section = QLatin1String(key.section);
    const QString name = QLatin1String(key.name);
    if constexpr (std::is_same_v<V, bool>)
        writeBool(section, name, value);
    else if constexpr (std::is_same_v<V, int>)
        writeInteger(section, name, value);
    else if constexpr (std::is_same_v<V, QString>)
        writeString(section, name, value);
    else if constexpr (std::is_same_v<V, QTime>)
        writeTime(section, name, value);
    else {
        static_assert(std::is_same_v<V, QDate>, "a type the settings file does not store");
        writeDate(section, name, value);
    }
}

template <typename T>
T SettingsFile::read(const SettingKey<T>& key, const std::type_identity_t<T>& def) const {
    if constexpr (std::is_same_v<T, QString>)
        return readString(QLatin1String(key.section), QLatin1String(key.name), def);
    else
        return stored<T>(key.section, key.name).value_or(def);
}

} // namespace varnelo
