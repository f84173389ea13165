#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace quorvia {

class RtcEngine;

/// Shows one participant's video, cropped to fill the widget. It paints nothing while there is no picture.
class RtcVideoView : public QWidget {
public:
    explicit RtcVideoView(int cornerRadius = 0, QWidget* parent = nullptr);

    /// `RtcEngine::kLocalUid` is the local preview. The engine may be null, and may go before the view.
    void setSource(RtcEngine* engine, qint64 uid);

    /// It takes whatever room it is given.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _takeFrame();

    int _cornerRadius;
    QPointer<RtcEngine> _engine;
    qint64 _uid = 0;
    QImage _frame;
};

} // namespace quorvia
