/*
 * Shows a camera's live picture in a dialog and saves the still the user takes as a JPEG in a
 * temporary folder. takeCameraStill() picks the device and presents the dialog, whose capture
 * session feeds frames to a video sink for the preview and captured images to _keep(). That has
 * the still scaled and written, then closes the dialog with the file's path. Errors while the
 * dialog is open go to its red label, whereas a missing camera is thrown to the caller.
 */
#include "features/chat/ui/group/group_camera.h"

#include "base/error_hook.h"
#include "shared/components/kit/kit.h"

#include <QCamera>
#include <QDir>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>

namespace quorvia {
namespace {

QString saveStill(const QImage& still, const ui::ImageRequest& request) {
    // Both statics last as long as the process: all stills share one folder, which QTemporaryDir
    // removes at exit, and the count keeps their names apart.
    static const QTemporaryDir folder(QDir::temp().filePath(u"quorvia-camera-XXXXXX"_s));
    static int count = 0;
    // A limit of 0 or less falls back to the still's own side. A 4000×3000 still with maxWidth
    // 1000 and maxHeight 0 gets bounds of 1000×3000 and is saved as 1000×750; one that already
    // fits is not enlarged.
    const QSize bounds(request.maxWidth > 0 ? request.maxWidth : still.width(),
                       request.maxHeight > 0 ? request.maxHeight : still.height());
    const QImage image = still.size().boundedTo(bounds) == still.size()
                             ? still
                             : still.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QSaveFile file(folder.filePath(u"still-%1.jpg"_s.arg(++count)));
    // QSaveFile puts the file in place only at commit(), so a failed encode or write leaves no
    // half-written JPEG under that name.
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || !image.save(&file, "jpeg", request.quality) ||
        !file.commit()) {
        throw Error(u"无法保存拍摄的照片"_s);
    }
    return file.fileName();
}

/// The camera's picture, live, with a button that keeps the current one.
class CameraStillDialog final : public ui::Dialog {
public:
    CameraStillDialog(const QCameraDevice& device, ui::ImageRequest request)
        : ui::Dialog(u"拍照"_s), _request(request), _camera(device) {
        _session.setCamera(&_camera);
        _session.setImageCapture(&_capture);
        _session.setVideoSink(&_sink);
        connect(&_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            _frame = frame.toImage();
            _preview->update();
        });
        connect(&_capture, &QImageCapture::readyForCaptureChanged, this, [this] { requestSync(); });
        connect(&_capture, &QImageCapture::imageCaptured, this, [this](int, const QImage& still) { _keep(still); });
        connect(&_capture, &QImageCapture::errorOccurred, this,
                [this](int, QImageCapture::Error, const QString&) { _error = u"拍照失败，请重试"_s; });
        connect(&_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString&) {
            if (error != QCamera::NoError) {
                _error = u"无法打开摄像头"_s;
            }
        });
        _preview = ui::painted({400, 300}, [this](QPainter& painter, const QRect& box) {
            painter.fillRect(box, ui::color::kIcon);
            if (!_frame.isNull()) {
                const QImage shown = _frame.scaled(box.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                painter.drawImage(box.center() - shown.rect().center(), shown);
            }
        });
        setBody(ui::column({_preview, ui::label(_error, ui::type::kSecondary.in(ui::color::kRedText))}));
        setActions({cancelButton(), ui::filledButton(u"拍照"_s, [this] { _capture.capture(); },
                                                     {.icon = "camera"_icon,
                                                      .enabled = [this] { return _capture.isReadyForCapture(); }})});
        _camera.start();
    }

    ~CameraStillDialog() override { _camera.stop(); }

private:
    // Stops the camera only after the file is written: when saving fails, the error shows below a
    // preview that still runs, and the user can try again.
    void _keep(const QImage& still) {
        try {
            const QString path = saveStill(still, _request);
            _camera.stop();
            pop(path);
        } catch (const std::exception& failure) {
            _error = errorText(failure);
        }
    }

    ui::ImageRequest _request;
    QCamera _camera;
    QImageCapture _capture;
    QVideoSink _sink;
    /// Goes first, while what it joins is still there.
    QMediaCaptureSession _session;
    QImage _frame;
    QWidget* _preview = nullptr;
    ui::State<QString> _error{this};
};

} // namespace

// This is no coroutine, so a missing camera is thrown from the call itself, before there is a task
// to await.
Task<std::optional<QString>> takeCameraStill(QWidget* context, ui::ImageRequest request) {
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty()) {
        throw Error(u"未检测到可用的摄像头"_s);
    }
    const QCameraDevice device =
        QMediaDevices::defaultVideoInput().isNull() ? cameras.first() : QMediaDevices::defaultVideoInput();
    return ui::present<QString>(context, new CameraStillDialog(device, request), u"camera_still"_s);
}

} // namespace quorvia
