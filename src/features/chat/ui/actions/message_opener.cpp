#include "features/chat/ui/actions/message_opener.h"

#include "core/platform/host_channel.h"
#include "core/platform/kiv_file_opener.h"
#include "features/chat/data/controller/chat_controller.h"
#include "shared/components/kit/navigation/message_bar.h"

#include <QRegularExpression>
#include <QWidget>

namespace quorvia {

bool isLaunchable(const QString& path) {
    // Windows ignores dots and blanks at the end of a name.
    static const QRegularExpression kLaunchable(
        uR"(\.(exe|com|scr|pif|cpl|dll|ocx|msc|hta|chm|hlp|jar|jnlp|gadget|xbap|xll|application|appref-ms)"
        uR"(|bat|cmd|js|jse|vb|vbs|vbe|ws|wsf|wsh|wsc|sct|ps1|ps1xml|ps2|psc1|psm1|psd1|py|pyw|pyz|pyzw|pyc|pl|rb|sh)"
        uR"(|msi|msp|mst|msu|msix|msixbundle|appx|appxbundle|appinstaller|diagcab|reg|inf|run|appimage|deb|rpm)"
        uR"(|lnk|url|website|scf|shs|shb|rdp|library-ms|search-ms|searchconnector-ms|settingcontent-ms|desktop)"
        uR"()[.\s]*\z)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return trim(path).contains(kLaunchable);
}

Task<> openFileMessage(QWidget* context, ChatController* controller, KivMessage message) {
    try {
        const QString path = co_await controller->fileMessageFilePath(message);
        if (isLaunchable(path)) {
            throw Error(u"Refused to launch a file from a message"_s);
        }
        co_await KivFileOpener::open(path);
    } catch (const MissingHostHandlerException&) {
        ui::showMessage(context, u"当前设备暂不支持打开文件"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(context, KivFileOpener::errorMessage(failure));
    }
}

} // namespace quorvia
