#include "features/mine/ui/my_qr_code_page.h"

#include "base/form.h"
#include "core/config/app_brand.h"
#include "features/chat/data/controller/chat_controller.h"
#include "shared/components/image/kiv_safe_avatar.h"

#include <QImage>
#include <QPainter>

#include <qrcodegen.hpp>

namespace quorvia {

namespace {

constexpr int kCodeSide = 240;
/// The white margin that scanners need, in modules.
constexpr int kQuietZone = 4;

/// One pixel per module. Null for a text that no code can hold.
QImage qrModules(const QString& text) {
    try {
        const auto code = qrcodegen::QrCode::encodeText(text.toUtf8().constData(), qrcodegen::QrCode::Ecc::LOW);
        const int side = code.getSize() + 2 * kQuietZone;
        QImage modules(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const bool dark = code.getModule(x - kQuietZone, y - kQuietZone);
                modules.setPixelColor(x, y, dark ? ui::color::kBlack : ui::color::kWhite);
            }
        }
        return modules;
    } catch (const qrcodegen::data_too_long&) {
        return {};
    }
}

QWidget* qrCode(const QString& text) {
    const QImage modules = qrModules(text);
    if (modules.isNull()) {
        return ui::caption(u"无法生成二维码"_s);
    }
    const auto paint = [modules](QPainter& painter, const QRect& box) {
        // Whole device pixels per module keep the edges sharp at any scale.
        const qreal ratio = painter.device()->devicePixelRatio();
        QImage scaled = modules.scaled(modules.size() * int(box.width() * ratio / modules.width()));
        scaled.setDevicePixelRatio(ratio);
        const int margin = (box.width() - int(scaled.width() / ratio)) / 2;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(box.topLeft() + QPoint(margin, margin), scaled);
    };
    return ui::surface(ui::named(u"二维码"_s, ui::painted({kCodeSide, kCodeSide}, paint)),
                       {.outline = ui::color::kOutline, .radius = 12, .padding = 8});
}

QWidget* identityRow(const ChatController& controller) {
    const QString name = controller.currentUserName();
    const QString userId = controller.currentUserId();
    const QString avatar = controller.currentUserAvatar().value_or(QString());
    QWidget* words =
        ui::column({ui::label(name.isEmpty() ? AppBrand::userDisplayName() : name, ui::type::kTitle, {.lines = 1}),
                    ui::label(userId.isEmpty() ? u"UID 未获取"_s : u"UID "_s + userId, ui::type::kSecondary)},
                   {.gap = 4});
    const QString url = controller.resourceUrl(avatar).value_or(QString());
    return ui::row({new KivSafeAvatar({.url = url, .radius = 28}), ui::expanded(words)}, {.gap = 16});
}

} // namespace

QString userQrPayload(const QString& userId, const QString& name) {
    Form query{{"uid", userId}};
    if (!name.isEmpty()) {
        query.set("name", name);
    }
    return u"kiv://user?"_s + QString::fromLatin1(query.encode());
}

MyQrCodePage::MyQrCodePage(const ChatController& controller) {
    const QString payload = userQrPayload(controller.currentUserId(), controller.currentUserName());
    QWidget* content = ui::column(
        {identityRow(controller), ui::aligned(ui::Align::Center, qrCode(payload)),
         ui::label(u"让对方打开扫一扫，即可添加你为好友"_s, ui::type::kSecondary, {.alignment = Qt::AlignHCenter})},
        {.gap = 20});
    setTitle(u"我的二维码"_s);
    setBody(ui::form({ui::card(content, {.padding = 20})}));
}

Task<> showMyQrCode(QWidget* context, const ChatController& controller) {
    auto* dialog = new ui::Dialog;
    auto* page = new MyQrCodePage(controller);
    page->setActions({ui::iconButton("x-lg"_icon, u"关闭"_s, [dialog] { dialog->pop(); })});
    dialog->setPanelWidth(430);
    dialog->setListBody(page);
    return ui::present(context, dialog);
}

} // namespace quorvia
