#include "standin/account/seed.h"
#include "standin/account/sms.h"
#include "standin/chat/chat.h"
#include "standin/chat/seed/busy_account.h"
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
#include <optional>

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

/// "--busy-account=5000,2000": conversations in the list, and messages in the newest of them.
std::optional<standin::BusyAccountSize> busyAccountOption(const QStringList& options) {
    constexpr QStringView kOption = u"--busy-account=";
    for (const QString& option : options) {
        if (!option.startsWith(kOption)) {
            continue;
        }
        const QStringList counts = option.mid(kOption.size()).split(u',');
        bool conversationsRead = false;
        bool messagesRead = false;
        const standin::BusyAccountSize size{.conversations = counts.value(0).toInt(&conversationsRead),
                                            .messages = counts.value(1).toInt(&messagesRead)};
        if (counts.size() != 2 || !conversationsRead || !messagesRead || size.conversations < 1 || size.messages < 0) {
            throw std::invalid_argument("--busy-account takes two counts, as in --busy-account=5000,2000");
        }
        return size;
    }
    return std::nullopt;
}

void printSmsCode(const QString& phone, const QString& code) {
    std::cout << "SMS code for " << phone.toStdString() << ": " << code.toStdString() << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    const int termination = terminationDescriptor();
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (argc < 2 || argc > 3 || (argc == 3 && !arguments.at(2).startsWith("--busy-account="))) {
        std::cerr << "Usage: quorvia-standin SETTINGS_FILE [--busy-account=CONVERSATIONS,MESSAGES]\n";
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
        const std::optional<standin::BusyAccountSize> busy = busyAccountOption(arguments.mid(2));
        const standin::Account* busyAccount =
            busy ? &standin::seedBusyAccount(server.family<standin::Chat>(), *busy) : nullptr;
        server.family<standin::Sms>().onSent = printSmsCode;
        writeSettingsFile(server, arguments.at(1));
        std::cout << "The stand-in server listens at " << server.url().toStdString() << std::endl;
        printDemoAccounts(server.world());
        std::cout << "A second enterprise, for registration by phone: " << second.id.toStdString() << std::endl;
        if (busyAccount) {
            std::cout << "Busy account " << busyAccount->nick.toStdString() << ": account "
                      << busyAccount->loginName.toStdString() << ", password " << busyAccount->password.toStdString()
                      << std::endl;
        }
        return QCoreApplication::exec();
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
}
