#pragma once
#include "DBControl.h"

#include <QComboBox>
#include <QPointer>

// Data-bound lookup combo: its list is the rows of a lookup query (ListSource),
// showing ListField; the entry whose KeyField equals the bound field is shown
// (none when no key matches or the field is null). Choosing an entry writes its
// key into the field at once, then OnChange runs. The list follows the lookup
// query when it is reopened or changed.
class TDBLookupComboBox : public QComboBox, public DBControl {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr, const QString &name = {});

    void setListSource(Query *lookup, const QString &keyField, const QString &listField);
    Query *listSource() const { return m_lookup; }
    QString keyField() const { return m_keyField; }
    QString listField() const { return m_listField; }

    // The key of the shown entry; null when none is shown.
    QVariant keyValue() const;

    void showPopup() override;

protected:
    void loadValue() override;
    void writeValue() override;
    void applyReadOnly(bool readOnly) override { m_readOnly = readOnly; }

    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void rebuildList();
    QPointer<Query> m_lookup;
    QString m_keyField, m_listField;
    QList<QMetaObject::Connection> m_lookupConnections;
    bool m_readOnly = false;
};
