/*
 * Stores and reads typed settings through a PrivateProfile that the object owns: integers and
 * booleans as decimal text, times and dates in the system locale's formats, and strings as given.
 * Each read asks the profile for the raw text and parses it; absent or unparsable text becomes an
 * empty optional, which the read functions replace with the caller's default. Writes turn the
 * value into text and pass it straight to the profile. Writing and reading use the same format
 * functions, so a time or date reads back as it was written as long as the locale stays the same.
 */
#include "settings/SettingsFile.h"

#include "platform/profile/PrivateProfile.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QStringView>
#include <limits>

namespace varnelo {

namespace {

// Decimal with an optional sign, or hexadecimal after "$", "x", "X", "0x" or
// "0X"; anything else, or a value outside the signed 32-bit range, fails.
std::optional<int> parseInteger(QStringView text) {
    // Example: " -0x1F " trims to "-0x1F", the sign is taken, "0x" is seen and "1F" is left, which
    // gives 31 and so -31.
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    // A bare "x" is tested first; "0x" begins with a digit, so it only matches the second test.
    if (text.startsWith(u'$') || text.startsWith(u'x') || text.startsWith(u'X')) {
        base = 16;
        text = text.mid(1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    }
    // A sign alone, or a prefix with no digits after it, leaves nothing here and fails.
    if (text.isEmpty())
        return std::nullopt;
    qint64 magnitude = 0;
    for (const QChar c : text) {
        // QChar::isDigit accepts any Unicode decimal digit, not only ASCII; the letters a to f, in
        // either case, count only in base 16.
        const int digit = c.isDigit() ? c.digitValue()
                          : (base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f')
                              ? c.toLower().unicode() - u'a' + 10
                              : -1;
        if (digit < 0 || digit >= base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checking after each digit keeps magnitude small, so a long digit string cannot overflow
        // qint64; the limit is 2^31, one past the int maximum, so that "-2147483648" still parses.
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    // A positive 2147483648 gets through the loop but fails here.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

QString timeFormat() {
    return SettingsFile::longTimeFormat();
}

QString dateFormat() {
    return SettingsFile::shortDateFormat();
}

} // namespace

// Without the time zone, which a time of day does not have.
QString SettingsFile::longTimeFormat() {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // In Qt format strings 't' is the time-zone field; for example "h:mm:ss AP t" becomes "h:mm:ss
    // AP" after trimming.
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

// With four-digit years so that a stored date never moves to another century.
QString SettingsFile::shortDateFormat() {
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // For example "d/M/yy" becomes "d/M/yyyy"; a format that already contains yyyy is left as it
    // is.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The profile is owned and deleted in the destructor; copying is deleted so it is never freed
// twice.
SettingsFile::SettingsFile(const QString& path) : profile_(new PrivateProfile(path)) {}

SettingsFile::~SettingsFile() {
    delete profile_;
}

QString SettingsFile::defaultPath() {
    // An unset or an empty XDG_CONFIG_HOME both fall back to ~/.config.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/varnelo/Varn.ini");
}

QString SettingsFile::path() const {
    return profile_->path();
}

std::optional<QString> SettingsFile::storedString(const QString& section,
                                                  const QString& key) const {
    return profile_->read(section, key);
}

std::optional<int> SettingsFile::storedInteger(const QString& section, const QString& key) const {
    const auto text = profile_->read(section, key);
    if (!text)
        return std::nullopt;
    return parseInteger(*text);
}

std::optional<bool> SettingsFile::storedBool(const QString& section, const QString& key) const {
    const auto value = storedInteger(section, key);
    if (!value)
        return std::nullopt;
    // Any nonzero integer reads as true, for example "$FF"; text such as "yes" does not parse and
    // gives the default.
    return *value != 0;
}

std::optional<QTime> SettingsFile::storedTime(const QString& section, const QString& key) const {
    const auto text = profile_->read(section, key);
    // Empty text counts as absent before any parsing is tried.
    if (!text || text->isEmpty())
        return std::nullopt;
    const QTime time = QLocale::system().toTime(*text, timeFormat());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDate> SettingsFile::storedDate(const QString& section, const QString& key) const {
    const auto text = profile_->read(section, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    const QDate date = QLocale::system().toDate(*text, dateFormat());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString SettingsFile::readString(const QString& section, const QString& key,
                                 const QString& def) const {
    // Only the caller's default is cut to PrivateProfile::kMaxValueLength characters; a stored
    // value is returned as read.
    return storedString(section, key).value_or(def.left(PrivateProfile::kMaxValueLength));
}

void SettingsFile::writeString(const QString& section, const QString& key, const QString& value) {
    profile_->write(section, key, value);
}

int SettingsFile::readInteger(const QString& section, const QString& key, int def) const {
    return storedInteger(section, key).value_or(def);
}

void SettingsFile::writeInteger(const QString& section, const QString& key, int value) {
    // Written in decimal, though reading also accepts hexadecimal.
    profile_->write(section, key, QString::number(value));
}

bool SettingsFile::readBool(const QString& section, const QString& key, bool def) const {
    return storedBool(section, key).value_or(def);
}

void SettingsFile::writeBool(const QString& section, const QString& key, bool value) {
    // Written as 1 or 0, which storedBool reads back through parseInteger.
    profile_->write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QTime SettingsFile::readTime(const QString& section, const QString& key, const QTime& def) const {
    return storedTime(section, key).value_or(def);
}

void SettingsFile::writeTime(const QString& section, const QString& key, const QTime& value) {
    profile_->write(section, key, QLocale::system().toString(value, timeFormat()));
}

QDate SettingsFile::readDate(const QString& section, const QString& key, const QDate& def) const {
    return storedDate(section, key).value_or(def);
}

void SettingsFile::writeDate(const QString& section, const QString& key, const QDate& value) {
    profile_->write(section, key, QLocale::system().toString(value, dateFormat()));
}

} // namespace varnelo
