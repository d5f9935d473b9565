#pragma once

// logind's manager object as the stand-in (login1_standin.cpp) answers it.
#include <QDBusContext>
#include <QDBusError>
#include <QObject>
#include <cstdio>

class Manager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit Manager(bool refuse) : refuse_(refuse) {}

public slots:
    // Named as logind's D-Bus method is.
    void PowerOff(bool interactive) { // NOLINT(readability-identifier-naming)
        std::printf("PowerOff interactive=%s\n", interactive ? "true" : "false");
        std::fflush(stdout);
        if (refuse_)
            sendErrorReply(QDBusError::AccessDenied,
                           QStringLiteral("Power-off refused by the stand-in"));
    }

private:
    bool refuse_;
};
