#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <type_traits>

namespace varnelo {

class PrivateProfile;

// A key of the settings file and the type of its value (settings/SettingsKeys.h).
template <typename T> struct SettingKey {
    const char* section;
    const char* name;
    QString Section() const { return QLatin1String(section); }
    QString Name() const { return QLatin1String(name); }
};

// The one settings object ("Varn.ini"). Every read goes to the file (a parsed
// copy is reused while the file on disk is unchanged) and every write reaches
// the file at once, replacing it atomically. Readers always pass their own
// default; a missing file, section or key, or a value that does not parse as
// its type, yields that default. A read never creates anything. A refused
// write throws AppError("Unable to write to Varn.ini"). GUI thread only.
class SettingsFile {
public:
    explicit SettingsFile(const QString& path);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // $XDG_CONFIG_HOME/varnelo/Varn.ini (~/.config/varnelo/Varn.ini when unset).
    static QString DefaultPath();
    QString path() const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    int ReadInteger(const QString& section, const QString& key, int def) const;
    void WriteInteger(const QString& section, const QString& key, int value);
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    void WriteBool(const QString& section, const QString& key, bool value);
    // The locale's long time and short date formats, as times and dates are
    // stored and shown.
    static QString LongTimeFormat();
    static QString ShortDateFormat();
    // Times and dates use the locale's long time and short date formats.
    QTime ReadTime(const QString& section, const QString& key, const QTime& def) const;
    void WriteTime(const QString& section, const QString& key, const QTime& value);
    QDate ReadDate(const QString& section, const QString& key, const QDate& def) const;
    void WriteDate(const QString& section, const QString& key, const QDate& value);

    // The same through a typed key: a value of another type does not compile.
    template <typename T>
    T Read(const SettingKey<T>& key, const std::type_identity_t<T>& def) const;
    template <typename T>
    void Write(const SettingKey<T>& key, const std::type_identity_t<T>& value);

private:
    PrivateProfile* profile_;
};

template <typename T>
T SettingsFile::Read(const SettingKey<T>& key, const std::type_identity_t<T>& def) const {
    if constexpr (std::is_same_v<T, bool>)
        return ReadBool(key.Section(), key.Name(), def);
    else if constexpr (std::is_same_v<T, int>)
        return ReadInteger(key.Section(), key.Name(), def);
    else if constexpr (std::is_same_v<T, QString>)
        return ReadString(key.Section(), key.Name(), def);
    else if constexpr (std::is_same_v<T, QTime>)
        return ReadTime(key.Section(), key.Name(), def);
    else {
        static_assert(std::is_same_v<T, QDate>, "a type the settings file does not store");
        return ReadDate(key.Section(), key.Name(), def);
    }
}

template <typename T>
void SettingsFile::Write(const SettingKey<T>& key, const std::type_identity_t<T>& value) {
    if constexpr (std::is_same_v<T, bool>)
        WriteBool(key.Section(), key.Name(), value);
    else if constexpr (std::is_same_v<T, int>)
        WriteInteger(key.Section(), key.Name(), value);
    else if constexpr (std::is_same_v<T, QString>)
        WriteString(key.Section(), key.Name(), value);
    else if constexpr (std::is_same_v<T, QTime>)
        WriteTime(key.Section(), key.Name(), value);
    else {
        static_assert(std::is_same_v<T, QDate>, "a type the settings file does not store");
        WriteDate(key.Section(), key.Name(), value);
    }
}

} // namespace varnelo
