// What assistive technology reads of a painted list: the rows in view, and the regions that react within them.

#include "shared/components/kit/list/painted_list.h"
#include "shared/components/kit/list/row_layout.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace quorvia::ui {
namespace {

/// A row, or with a region index one of its regions. It stays valid only while that row is in view.
class PaintedRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedRowAccessible(PaintedList* list, QString key, int region)
        : _list(list), _key(std::move(key)), _region(region) {}

    bool isValid() const override { return _list && _list->visibleKeys().contains(_key) && _layout(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return _list ? _list->window()->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(_list.data());
        if (_region < 0 || !list) {
            return list;
        }
        const int row = int(_list->visibleKeys().indexOf(_key));
        return row < 0 ? nullptr : list->child(row);
    }
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return _region < 0 && _layout() ? int(_layout()->regions().size()) : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int index = childCount() - 1; index >= 0; --index) {
            if (QAccessibleInterface* region = child(index); region && region->rect().contains(x, y)) {
                return region;
            }
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        const RowLayout* layout = _layout();
        if (!layout) {
            return {};
        }
        if (_region >= 0) {
            const RowLayout::Region& region = layout->regions()[_region];
            return kind == QAccessible::Name          ? (region.name.isEmpty() ? region.toolTip : region.name)
                   : kind == QAccessible::Description ? region.toolTip
                                                      : QString();
        }
        if (kind != QAccessible::Name) {
            return {};
        }
        QStringList texts;
        for (const PaintedItem& item : layout->items()) {
            if (!item.name.isEmpty()) {
                texts.append(item.name);
            }
        }
        return texts.join(u' ');
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const RowLayout* layout = _layout();
        if (!layout) {
            return {};
        }
        const QRect row = _list->rowRect(_key);
        const QRect local = _region < 0 ? row : layout->regions()[_region].rect.translated(row.topLeft());
        return {_list->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return _region < 0 ? QAccessible::ListItem : QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const RowLayout* layout = _layout();
        if (!layout) {
            state.invalid = true;
            return state;
        }
        state.disabled = _region >= 0 && layout->regions()[_region].gestures.isEmpty();
        state.focusable = true;
        for (const PaintedItem& item : layout->items()) {
            if (_region < 0 && item.checked) {
                state.checkable = true;
                state.checked = *item.checked;
            }
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (const Gestures* gestures = _gestures()) {
            if (gestures->onTap) {
                names.append(pressAction());
            }
            if (gestures->secondaryClick()) {
                names.append(showMenuAction());
            }
        }
        return names;
    }
    void doAction(const QString& name) override {
        if (!isValid()) {
            return;
        }
        if (name == pressAction()) {
            _list->activate(_key, _region);
        } else if (name == showMenuAction()) {
            _list->openMenu(_key, _region);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    [[nodiscard]] const RowLayout* _layout() const {
        const RowLayout* layout = _list ? _list->rowLayout(_key) : nullptr;
        return layout && _region < int(layout ? layout->regions().size() : 0) ? layout : nullptr;
    }
    [[nodiscard]] const Gestures* _gestures() const {
        const RowLayout* layout = _layout();
        return !layout ? nullptr : _region < 0 ? &layout->gestures() : &layout->regions()[_region].gestures;
    }

    QPointer<PaintedList> _list;
    QString _key;
    int _region;
};

/// The list, whose children are the rows in view. It keeps one interface per row and region that it was asked for.
class PaintedListAccessible final : public QAccessibleWidget {
public:
    explicit PaintedListAccessible(PaintedList* list) : QAccessibleWidget(list, QAccessible::List) {}

    ~PaintedListAccessible() override {
        for (const QAccessible::Id id : std::as_const(_ids)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    [[nodiscard]] PaintedList* list() const { return static_cast<PaintedList*>(widget()); }

    int childCount() const override { return int(list()->visibleKeys().size()); }
    QAccessibleInterface* child(int index) const override {
        const QStringList keys = list()->visibleKeys();
        return index >= 0 && index < keys.size() ? part(keys[index], -1) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int index = 0; index < childCount(); ++index) {
            if (this->child(index) == child) {
                return index;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int index = 0; index < childCount(); ++index) {
            if (QAccessibleInterface* row = child(index); row && row->rect().contains(x, y)) {
                return row;
            }
        }
        return nullptr;
    }

    [[nodiscard]] QAccessibleInterface* part(const QString& key, int region) const {
        const std::pair<QString, int> id(key, region);
        if (const auto known = _ids.constFind(id); known != _ids.cend()) {
            return QAccessible::accessibleInterface(*known);
        }
        auto* made = new PaintedRowAccessible(list(), key, region);
        _ids.insert(id, QAccessible::registerAccessibleInterface(made));
        return made;
    }

private:
    mutable QHash<std::pair<QString, int>, QAccessible::Id> _ids;
};

QAccessibleInterface* PaintedRowAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    auto* list = static_cast<PaintedListAccessible*>(QAccessible::queryAccessibleInterface(_list.data()));
    return list ? list->part(_key, index) : nullptr;
}

int PaintedRowAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (int index = 0; index < childCount(); ++index) {
        if (this->child(index) == child) {
            return index;
        }
    }
    return -1;
}

QAccessibleInterface* paintedListFactory(const QString&, QObject* object) {
    auto* list = qobject_cast<PaintedList*>(object);
    return list && list->isWidgetType() ? new PaintedListAccessible(list) : nullptr;
}

} // namespace

void PaintedList::_exposeToAssistiveTechnology() {
    static const bool installed = [] {
        QAccessible::installFactory(&paintedListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quorvia::ui
