/*
 * Calls the host's channels by method name and checks the replies, together with the side effects
 * on the clipboard and the files. ChannelTest starts a host for each test, and its helpers wrap a
 * call and unpack the value or the error. The media permission rules need no host: their channel
 * is built directly from two callbacks that stand in for the system.
 */
#include "base/files.h"
#include "core/config/build_settings.h"
#include "host/channels/media_permissions_channel.h"
#include "host/running_host.h"
#include "support/environment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace quorvia::testing {
namespace {

constexpr char kCannotDecrypt[] = "dpapi_unprotect_failed: Windows could not decrypt the credential";

class ChannelTest : public RunningHost {
protected:
    void SetUp() override { start(); }
    // The clipboard belongs to the whole process, so whatever a test leaves there would reach the
    // next one.
    void TearDown() override { clipboard().clear(); }

    static QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

    // The single blue pixel is off centre in both directions, so a mirrored or flipped copy
    // differs from the original: (2, 3) would become (4, 3) or (2, 1).
    static QImage picture() {
        QImage image(7, 5, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.setPixelColor(2, 3, Qt::blue);
        return image;
    }

    static host_api::Reply readQuickPhrase(const QByteArray& payload) {
        auto* offer = new QMimeData;
        offer->setData("E Json Format", payload);
        // The clipboard takes ownership of offer, so it must not be deleted here.
        clipboard().setMimeData(offer);
        return call("readFreltoClipboardJson");
    }

    static QByteArray protect(const QString& text) {
        return valueOf<QByteArray>(call("protectCredential", {{"plaintext", text}}));
    }

    static host_api::Reply unprotect(const QByteArray& sealed) {
        return call("unprotectCredential", {{"protected", sealed}});
    }

    // The settings are replaced before the start, so that the new host runs with them.
    void restartWith(const BuildSettings& settings) {
        BuildSettings::setCurrent(settings);
        start();
    }
};

TEST_F(ChannelTest, WhatIsUnknownIsNotImplemented) {
    // Method names are case-sensitive and belong to one channel: "status" is unknown on the
    // default channel, and "setupTray" is unknown on the other two.
    for (const host_api::Reply& reply : {call("SetupTray"), call("status"), call("setupTray", {}, u"kiv/chat_sounds"),
                                         call("setupTray", {}, host_api::kMediaPermissionsChannel)}) {
        EXPECT_TRUE(std::holds_alternative<host_api::NotImplemented>(reply));
    }
    EXPECT_TRUE(valueOf<bool>(call("request", {{"camera", true}}, host_api::kMediaPermissionsChannel)));
}

TEST_F(ChannelTest, CredentialsRefuseEmptyTamperedAndForeignBytes) {
    EXPECT_EQ(errorOf(call("protectCredential")), "dpapi_protect_failed: Windows could not protect the credential");

    const QByteArray sealed = protect("secret口令");
    EXPECT_FALSE(sealed.contains("secret"));
    // Sealing the same text twice gives different bytes, so sealed values cannot be compared to
    // find out whether the texts are equal.
    EXPECT_NE(protect("secret口令"), sealed);
    EXPECT_EQ(valueOf<QString>(unprotect(sealed)), "secret口令");

    QByteArray tampered = sealed;
    tampered[30] = static_cast<char>(tampered[30] ^ 1);
    // Empty, cut to ten bytes, short of its last byte, and with one bit flipped: each gives the
    // same error, with no hint at which kind of damage it was.
    for (const QByteArray& bad : {QByteArray(), sealed.first(10), sealed.chopped(1), tampered}) {
        EXPECT_EQ(errorOf(unprotect(bad)), kCannotDecrypt);
    }

    const BuildSettings own = BuildSettings::current();
    const auto permissions = QFile::permissions(own.supportFolder + "/credential.key");
    // Group and others get no access. Qt reports the owner's rights a second time as those of the
    // current user, hence four flags.
    EXPECT_EQ(permissions, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    EXPECT_EQ(own.credentialEntropy, "lumo.desktop.vaultkeys.r2x") << "stored credentials would no longer open";
    BuildSettings otherBuild = own;
    otherBuild.credentialEntropy = "other";
    BuildSettings otherUser = own;
    otherUser.supportFolder = testPath("other user");
    // The first has the same folder but another entropy, the second the same entropy but another
    // folder and so another key file. Either difference alone must make the sealed bytes
    // unreadable.
    for (const BuildSettings& foreign : {otherBuild, otherUser}) {
        restartWith(foreign);
        // Sealing something first gives the restarted host a key, so the refusal below comes from
        // a wrong key and not from a missing one.
        protect("makes sure of a key");
        EXPECT_EQ(errorOf(unprotect(sealed)), kCannotDecrypt);
    }
}

TEST_F(ChannelTest, AScreenshotIsReadAsExactlyItsPng) {
    clipboard().setText("text only");
    valueOf(call("readClipboardPng"));

    clipboard().setImage(picture());
    const auto png = valueOf<QByteArray>(call("readClipboardPng"));
    EXPECT_EQ(QImage::fromData(png, "PNG"), picture());
    // A PNG ends with its IEND chunk and that chunk's checksum. The decoder would ignore bytes
    // after it, so this separate check is what rules out a trailing remainder.
    EXPECT_TRUE(png.endsWith("IEND\xAE\x42\x60\x82"));
}

TEST_F(ChannelTest, AnImageIsCopiedAsPictureAndAsFile) {
    const QString notes = testPath("notes.png");
    writeFileAtomically(notes, "no picture");
    clipboard().setText("kept");
    // An empty path, a file that holds no picture and a missing file all answer false, and the
    // text already on the clipboard survives.
    for (const QString& path : {QString(), notes, testPath("missing.png")}) {
        EXPECT_FALSE(valueOf<bool>(call("writeClipboardImage", {{"path", path}})));
    }
    EXPECT_EQ(clipboard().text(), "kept");

    // The content is PNG in spite of the suffix, so the format has to be found from the bytes. The
    // "#" would start a fragment if the path were parsed as a URL and not converted as a local
    // file.
    const QString misnamed = testPath("图片 #1.jpg");
    picture().save(misnamed, "PNG");
    EXPECT_TRUE(valueOf<bool>(call("writeClipboardImage", {{"path", misnamed}})));
    EXPECT_EQ(clipboard().image(), picture());
    EXPECT_EQ(clipboard().mimeData()->urls(), QList{QUrl::fromLocalFile(misnamed)});
}

TEST_F(ChannelTest, AQuickPhraseIsReadByteForByteUpToItsLimit) {
    clipboard().setText("text only");
    valueOf(call("readFreltoClipboardJson"));

    // The limit is inclusive: 4 × 1024 × 1024 bytes are accepted, one more is refused, and so is
    // an empty payload.
    const QByteArray largest(4'194'304, 'x');
    // The length is given because the bytes include zeros; without it the array would stop after
    // three. Neither the invalid UTF-8 byte nor the trailing zeros may be altered.
    for (const QByteArray& payload : {QByteArray("{\xFF}\0\0", 5), largest}) {
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes.
        EXPECT_TRUE(valueOf<QByteArray>(readQuickPhrase(payload)) == payload);
    }
    for (const QByteArray& payload : {QByteArray(), QByteArray(largest + 'x')}) {
        EXPECT_EQ(errorOf(readQuickPhrase(payload)),
                  "frelto_clipboard_read_failed: The clipboard payload size is invalid");
    }
}

TEST(MediaPermissionsChannelTest, AnswersTheConsentAndOpensTheMatchingPage) {
    using enum host::os::MediaDevice;
    const host_api::Arguments mic{{"microphone", true}};
    const host_api::Arguments cam{{"camera", true}};
    const host_api::Arguments both{{"microphone", true}, {"camera", true}};
    // Nothing requested counts as granted, and a value that is not a bool, such as 1, requests
    // nothing. "status" merely answers, while "request" also opens a page if a device is refused.
    // The page follows what was requested, not what is missing: asking for both with the camera
    // allowed opens the general privacy page.
    const struct {
        QString method;
        host_api::Arguments arguments;
        std::set<host::os::MediaDevice> allowed;
        bool reply;
        QString page = {};
    } cases[] = {
        {"status", {}, {}, true},
        {"status", {{"camera", 1}}, {}, true},
        {"status", mic, {microphone}, true},
        {"status", both, {microphone}, false},
        {"request", both, {microphone, camera}, true},
        {"request", both, {camera}, false, "ms-settings:privacy"},
        {"request", cam, {microphone}, false, "ms-settings:privacy-webcam"},
        {"request", mic, {camera}, false, "ms-settings:privacy-microphone"},
        {"openSettings", {}, {}, true, "ms-settings:privacy-microphone"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        QString opened;
        const host::MediaPermissionsChannel channel{
            .isGranted = [&test](host::os::MediaDevice device) { return test.allowed.contains(device); },
            .openPage =
                [&opened](const QUrl& page) {
                    // Appending makes a page opened twice show up as a mismatch.
                    opened += page.toString();
                    return true;
                },
        };
        EXPECT_EQ(std::get<host_api::Success>(channel({test.method, test.arguments})).value,
                  host_api::Value(test.reply));
        EXPECT_EQ(opened, test.page);
    }
}

} // namespace
} // namespace quorvia::testing
