// The settings file's parser: any bytes as Varn.ini. Reading never fails,
// and a write keeps every other value as it was.
#include "FuzzScratchFile.h"
#include "platform/core/AppError.h"
#include "platform/profile/PrivateProfile.h"

#include <cstdlib>

using varnelo::PrivateProfile;

namespace {

// Keys the program reads, plus one named by the data's first line.
struct Key {
    QString section, key;
};

std::vector<Key> keysOf(const QByteArray& data) {
    std::vector<Key> keys{{"rd", "rd"},     {"output", "path"}, {"ogg", "fre"},
                          {"Time", "time"}, {"info", "genre"},  {"autorec", "mode"}};
    const QList<QByteArray> first = data.left(64).split('\n').first().split('/');
    if (first.size() == 2)
        keys.push_back({QString::fromLatin1(first[0]), QString::fromLatin1(first[1])});
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
    static varnelo::fuzz::ScratchFile scratch(QStringLiteral("Varn.ini"));
    scratch.write(data);

    const std::vector<Key> keys = keysOf(data);
    std::vector<std::optional<QString>> before;
    {
        PrivateProfile profile(scratch.path());
        for (const Key& k : keys) {
            const std::optional<QString> value = profile.read(k.section, k.key);
            if (value && value->size() > PrivateProfile::kMaxValueLength)
                std::abort(); // longer than any caller's buffer
            before.push_back(value);
        }
    }
    PrivateProfile profile(scratch.path());
    const Key written{QStringLiteral("ogg"), QStringLiteral("fuzzed")};
    try {
        profile.write(written.section, written.key, QStringLiteral("42"));
    } catch (const varnelo::AppError&) {
        return 0; // refused: the file is unchanged
    }
    PrivateProfile reread(scratch.path());
    if (reread.read(written.section, written.key) != QStringLiteral("42"))
        std::abort(); // the written value does not read back
    for (size_t i = 0; i < keys.size(); ++i) {
        const bool same = keys[i].section.compare(written.section, Qt::CaseInsensitive) == 0 &&
                          keys[i].key.compare(written.key, Qt::CaseInsensitive) == 0;
        if (!same && reread.read(keys[i].section, keys[i].key) != before[i])
            std::abort(); // a write changed another value
    }
    return 0;
}
