/*
 * Takes the client through a password sign-in and a code sign-in, with messages, sign-outs, log
 * uploads and a diagnostics export, and gathers the secrets that come up on the way. It then
 * searches the preferences, log files, uploaded batches and archive entries for each secret in
 * several encodings. The search has to come last: the archive exists only after the export, and
 * the session cookies are taken from the requests that the server received.
 */
#include "base/files.h"
#include "base/json.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/storage/session_store.h"
#include "features/home/ui/main_tab_page.h"
#include "standin/account/sms.h"
#include "standin/chat/chat.h"
#include "standin/services/bootstrap.h"
#include "support/app/app_test.h"
#include "support/environment.h"
#include "support/services/zip_entries.h"

#include <QDir>
#include <QSet>
#include <QUrl>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::toUser;

/// Where the client has written something down, as one piece of text to search.
struct Trace {
    // Names the place in the failure message.
    QString where;
    QByteArray bytes;
};

/// The forms in which a secret could turn up inside a longer text.
QList<QByteArray> encodingsOf(const QString& secret) {
    const QByteArray utf8 = secret.toUtf8();
    QList<QByteArray> forms{utf8, QUrl::toPercentEncoding(secret), QUrl::toPercentEncoding(secret).toLower(),
                            QByteArray(QUrl::toPercentEncoding(secret)).replace("%20", "+")};
    // As a JSON text, with and without the escaping of everything beyond ASCII.
    const QByteArray quoted = Json(secret).toUtf8();
    // The quotes at both ends go, as the secret may stand in the middle of a longer string.
    forms.append(quoted.sliced(1, quoted.size() - 2));
    QByteArray escaped;
    for (const QChar unit : secret) {
        escaped += unit.unicode() < 0x80 ? Json(QString(unit)).toUtf8().chopped(1).sliced(1)
                                         : "\\u" + QByteArray::number(unit.unicode(), 16).rightJustified(4, '0');
    }
    forms.append(escaped);
    // Base64 at each of the three offsets it may start at, without the characters that its neighbours share.
    for (const int offset : {0, 1, 2}) {
        for (const auto options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
            // The zero bytes take the place of unknown neighbours. The characters that they
            // influence are cut off below, so their value does not matter. Padding is omitted
            // because the lengths below are counted from the encoded text.
            const QByteArray encoded =
                (QByteArray(offset, '\0') + utf8).toBase64(options | QByteArray::OmitTrailingEquals);
            // The six-bit characters that hold any bit of the offset bytes, rounded up: 2 for one
            // byte, 3 for two.
            const qsizetype skip = offset == 0 ? 0 : (offset * 8 + 5) / 6;
            // Unless the bytes fill whole groups of three, the last character also depends on what
            // follows. A secret of 12 bytes at offset 1 makes 13 bytes and 18 characters, of which
            // 2 are skipped, 1 is dropped and 15 are kept.
            const qsizetype keep = (encoded.size() - skip) - ((offset + utf8.size()) % 3 == 0 ? 0 : 1);
            // A shorter run could match unrelated text by chance, and for an empty secret the
            // length can even be negative.
            if (keep >= 8) {
                forms.append(encoded.sliced(skip, keep));
            }
        }
    }
    // A code made of digits looks the same in several forms, and one find should not be reported
    // once for each.
    QList<QByteArray> distinct;
    for (const QByteArray& form : forms) {
        if (!distinct.contains(form)) {
            distinct.append(form);
        }
    }
    return distinct;
}

/// The preferences without the keys that hold the user's chats by design.
QByteArray preferencesWithoutChatCaches(const QString& path) {
    const auto isChatCache = [](const QString& key) {
        return key.contains("kiv.chat.home.cache") || key.contains("kiv.chat.messages.") ||
               key.contains("kiv.chat.favorites");
    };
    const Json values(Json::parse(readFile(path)));
    Json kept = Json::object();
    for (const auto& [key, value] : values.members()) {
        if (!isChatCache(key)) {
            kept.set(key, value);
        }
    }
    // The values are encoded anew, so the text searched has the escaping of Json, not necessarily
    // that of the file.
    return kept.toUtf8();
}

class SecretsJourney : public AppTest {
protected:
    SecretsJourney() {
        // Done before the test body starts the client, so that log uploads reach the test server,
        // where traces() finds them as requests.
        BuildSettings settings = BuildSettings::current();
        settings.logUploadBases = {server.family<standin::Bootstrap>().logListener().url()};
        BuildSettings::setCurrent(settings);
    }

    ChatController& controller() const { return find<MainTabPage>()->controller(); }

    /// Opens the chat with the friend and sends the text as a user types it.
    void sendTyped(const QString& friendName, const QString& text) {
        clock.advanceUntil([this] { return controller().connectionStatus() == ConnectionStatus::connected; });
        ui().click("联系人");
        ui().click(friendName);
        ui().click("发消息");
        ui().waitFor("发送");
        ui().type(text);
        ui().press(Qt::Key_Return);
        // Goes on only when the server holds the text, so the message has really passed through
        // the client before anything is searched.
        waitUntil([&] {
            const QList<standin::chat::Message> sent = chat.messages(me.id, toUser(peer));
            return std::ranges::any_of(sent,
                                       [&](const standin::chat::Message& message) { return message.content == text; });
        });
        ui().click("沟通");
    }

    /// Keeps the preferences as they are at this step of the journey.
    void keepPreferences(const QString& step) {
        // The file is read straight from disk, so writes still pending in the store have to get
        // there first.
        await(SessionStore::current()->flush());
        const QString path = BuildSettings::current().supportFolder + "/kiv_preferences_profile_1.json";
        // A secret written at one step and removed at a later one would be missing from the file
        // that traces() reads at the end.
        snapshots.append({"the preferences " + step, preferencesWithoutChatCaches(path)});
    }

    /// Everything the client has written down outside the message caches.
    QList<Trace> traces() const {
        QList<Trace> found = snapshots;
        const QDir support(BuildSettings::current().supportFolder);
        for (const QString& name : support.entryList({"kiv_preferences_profile_*.json"}, QDir::Files)) {
            found.append({name, preferencesWithoutChatCaches(support.filePath(name))});
        }
        for (const QString& name : support.entryList({"*.jsonl"}, QDir::Files)) {
            found.append({name, readFile(support.filePath(name))});
        }
        for (const standin::Request& request : server.requests("/api/operation-log/batch")) {
            found.append({"an uploaded log batch", request.body.bytes()});
        }
        for (const auto& [name, content] : unzipped(archive)) {
            found.append({"diagnostics archive entry " + name, content});
        }
        return found;
    }

    standin::Chat& chat = server.family<standin::Chat>();
    // The password mixes a space, quotes, other reserved characters and one beyond ASCII, so its
    // encoded forms differ from the plain one.
    standin::Account& me = server.world().addAccount(
        {.nick = "林晓", .loginName = "linxiao", .password = "Qv&7 \"pass\"/+=春", .phone = "13800000001"});
    // Members are initialised in the order of declaration, so this one must stay below chat and
    // me, which it uses.
    const Id peer = chat.addFriend(me.id, "陈远");
    const QString archive = testPath("诊断.zip");
    QList<Trace> snapshots;
};

TEST_F(SecretsJourney, NoSecretIsWrittenDown) {
    QStringList secrets{me.password};
    start();
    ui().click("记住密码");
    ASSERT_TRUE(ui().isChecked("记住账号"));
    signIn(me);
    secrets.append("机密：第三季度预算 4,200 万 & 裁员名单");
    sendTyped("陈远", secrets.last());
    keepPreferences("while signed in with the password");
    signOut();
    keepPreferences("with the password remembered");

    ui().click("验证码登录");
    ui().fill("请输入手机号", me.phone);
    ui().click("获取验证码");
    ASSERT_TRUE(ui().seesMessage("验证码已发送"));
    const QString code = server.family<standin::Sms>().lastCode(me.phone);
    secrets.append(code);
    // A click on a ticked box would clear it.
    if (!ui().isChecked("已阅读并同意")) {
        ui().click("已阅读并同意");
    }
    ui().fill("请输入验证码", code);
    passConnectionSpacing();
    ui().click("登录");
    waitForHome(me);
    secrets.append("口令是 swordfish-2026");
    sendTyped("陈远", secrets.last());
    keepPreferences("while signed in with the code");
    await(KivOperationLog::flushNow({.waitForNetwork = true}));
    signOut();
    keepPreferences("after the code sign-in");
    // The second flush also uploads what was logged since the first, such as the sign-out.
    await(KivOperationLog::flushNow({.waitForNetwork = true}));

    // The name is chosen without ".zip", while traces() opens the archive under its full name.
    ui().files().willChoose({archive.chopped(4)});
    ui().click("导出诊断包");
    ASSERT_TRUE(ui().seesMessage(containing("诊断包已导出")));
    quit();

    QSet<QString> cookies;
    for (const standin::Request& request : server.requests()) {
        if (const QString token = request.cookie("tio_session"); !token.isEmpty()) {
            cookies.insert(token);
        }
    }
    ASSERT_GE(cookies.size(), 2) << "each sign-in has a session of its own";
    secrets.append(cookies.values());

    const QList<Trace> written = traces();
    ASSERT_THAT(written.size(), ::testing::Ge(4));
    // Without an upload the search would pass for lack of anything to look at.
    ASSERT_FALSE(server.requests("/api/operation-log/batch").isEmpty()) << "the log was uploaded";
    for (const QString& secret : secrets) {
        for (const QByteArray& form : encodingsOf(secret)) {
            for (const Trace& trace : written) {
                const qsizetype at = trace.bytes.indexOf(form);
                // The message shows up to 60 bytes before the find and at least as many after it,
                // if there are any: a form of 20 bytes at 200 prints bytes 140 to 279.
                EXPECT_EQ(at, -1) << "\"" << secret.toStdString() << "\" as \"" << form.toStdString() << "\" in "
                                  << trace.where.toStdString() << ": …"
                                  << trace.bytes.mid(std::max<qsizetype>(0, at - 60), form.size() + 120).toStdString();
            }
        }
    }
}

} // namespace
} // namespace quorvia::testing
