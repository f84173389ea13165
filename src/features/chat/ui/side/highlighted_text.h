#pragma once

#include "shared/components/kit/kit.h"

#include <QList>
#include <QTextLayout>

#include <memory>

namespace quorvia {

struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};

/// Where the keyword occurs in the text, regardless of case and without overlaps. The positions are those of the
/// text as given, whose length lower-casing might change.
[[nodiscard]] QList<TextRange> keywordRanges(const QString& text, const QString& keyword);

/// Wrapped text with marked ranges, cut with an ellipsis after `maxLines`.
class HighlightedBlock {
public:
    HighlightedBlock(const QString& text, const QList<TextRange>& marks, int width, int maxLines);

    [[nodiscard]] QSize size() const { return _size; }
    void draw(QPainter& painter, QPoint topLeft) const;

private:
    std::shared_ptr<QTextLayout> _layout;
    QSize _size;
    bool _elided = false;
};

} // namespace quorvia
