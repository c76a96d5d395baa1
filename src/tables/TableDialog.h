#pragma once

#include "tables/TableServices.h"

#include <QObject>
#include <QString>

namespace ludo {

class DialogPanel;

// What every table set-up dialog shares: a panel that opens and closes with the pop animation,
// the click sound, the toasts and the loaders, and the texts of the current language.
class TableDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(QObject *panel READ panelObject CONSTANT)
public:
    TableDialog(TableServices services, QObject *parent);

    DialogPanel *panel() const { return m_panel; }
    QObject *panelObject() const;
    bool isVisible() const;
    // Between an opening and the next closing (the panel may still be popping in or out).
    bool isOpen() const { return m_open; }

    // Closes with the pop animation (nothing when already closed).
    Q_INVOKABLE void HideDialog();

    // The text of a key in the current language; the English form where no language is loaded.
    static QString text(const QString &key, const QString &english);

Q_SIGNALS:
    void visibleChanged();

protected:
    friend class JoinPrivateTableDialogController;
    void openPanel();
    void closePanel();
    void playClick() const;
    void toast(const QString &message) const;
    void showLoader(const QString &message) const;
    void hideDataLoader() const;
    const TableServices &services() const { return m_services; }
    // Runs when a closing has begun: a dialog forgets what it held.
    virtual void closing() {}

private:
    TableServices m_services;
    DialogPanel *m_panel;
    bool m_open = false;
};

} // namespace ludo
