#include "standin/account/seed.h"
#include "standin/account/sms.h"
#include "standin/chat/chat.h"
#include "standin/chat/seed/seeded_enterprise.h"
#include "standin/collaboration/seed.h"
#include "standin/server.h"
#include "standin/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/signalfd.h>

#include <csignal>
#include <iostream>

namespace {

/// A descriptor that becomes readable when the program is told to end. Made before any thread starts.
int terminationDescriptor() {
    sigset_t endings;
    sigemptyset(&endings);
    sigaddset(&endings, SIGTERM);
    sigaddset(&endings, SIGINT);
    sigprocmask(SIG_BLOCK, &endings, nullptr);
    return signalfd(-1, &endings, SFD_CLOEXEC);
}

/// The client keeps its data beside the settings file.
void writeSettingsFile(standin::Server& server, const QString& path) {
    const QDir folder = QFileInfo(path).absoluteDir();
    QJsonObject settings = standin::clientSettings(server);
    settings["supportFolder"] = folder.filePath("support");
    settings["temporaryFolder"] = folder.filePath("temporary");
    settings["documentsFolder"] = folder.filePath("documents");
    standin::writeSettings(path, settings);
}

void printDemoAccounts(standin::World& world) {
    std::cout << "Enterprise code: " << world.enterprise().id.toStdString() << '\n';
    for (const standin::Id uid : {standin::kFirstDemoUid, standin::kSecondDemoUid}) {
        const standin::Account& account = world.account(uid);
        std::cout << account.nick.toStdString() << ": account " << account.loginName.toStdString() << " or "
                  << account.phone.toStdString() << ", password " << account.password.toStdString() << std::endl;
    }
}

void printSmsCode(const QString& phone, const QString& code) {
    std::cout << "SMS code for " << phone.toStdString() << ": " << code.toStdString() << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    const int termination = terminationDescriptor();
    const QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "Usage: quorvia-standin SETTINGS_FILE\n";
        return 2;
    }
    const QSocketNotifier notifier(termination, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &QCoreApplication::quit);

    try {
        standin::Server server;
        server.stopRecording();
        standin::seedCollaboration(server, standin::seedEnterprise(server.family<standin::Chat>()));
        standin::seedAccountDetails(server);
        const standin::Enterprise& second = standin::seedSecondEnterprise(server);
        server.family<standin::Sms>().onSent = printSmsCode;
        writeSettingsFile(server, QCoreApplication::arguments().at(1));
        std::cout << "The stand-in server listens at " << server.url().toStdString() << std::endl;
        printDemoAccounts(server.world());
        std::cout << "A second enterprise, for registration by phone: " << second.id.toStdString() << std::endl;
        return QCoreApplication::exec();
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
}
