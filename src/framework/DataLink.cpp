#include "DataLink.h"

#include "Errors.h"
#include "Query.h"

#include <utility>

namespace {
// Every live link, so that a query's pending control edits can be written on demand.
QList<DataLink *> &links()
{
    static QList<DataLink *> all;
    return all;
}
const char *const kAutoEdit = "dataLinkAutoEdit";
}

DataLink::DataLink(QObject *parent) : QObject(parent)
{
    links().append(this);
}

DataLink::~DataLink()
{
    links().removeOne(this);
}

void DataLink::bind(Query *dataSet, const QString &fieldName)
{
    detach();
    m_dataSet = dataSet;
    m_fieldName = fieldName;
    attach();
    emit editingChanged();
    emit dataChanged();
}

void DataLink::attach()
{
    Query *q = m_dataSet;
    if (!q)
        return;
    auto all = [this] {
        emit editingChanged();
        emit dataChanged();
    };
    m_connections << connect(q, &Query::layoutChanged, this, all)
                  << connect(q, &Query::currentChanged, this, all)
                  << connect(q, &Query::rowInserted, this, all)
                  << connect(q, &Query::rowRemoved, this, all)
                  << connect(q, &Query::stateChanged, this,
                             [this](DataSetState state) {
                                 emit editingChanged();
                                 // Starting to edit keeps the row's values: a control keeps
                                 // what the user typed and has not written yet.
                                 if (state != DataSetState::Edit)
                                     emit dataChanged();
                             })
                  << connect(q, &Query::rowChanged, this,
                             [this](int row) {
                                 // A field write announces its row too; only its own control
                                 // follows it, so text typed into another one stays.
                                 if (std::exchange(m_fieldWritten, false))
                                     return;
                                 if (m_dataSet && row == m_dataSet->currentRow())
                                     emit dataChanged();
                             })
                  << connect(q, &Query::fieldChanged, this,
                             [this](Field *f) {
                                 m_fieldWritten = true;
                                 if (f && f->fieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0)
                                     emit dataChanged();
                             })
                  << connect(q, &QObject::destroyed, this, [this] {
                         m_connections.clear();
                         emit editingChanged();
                         emit dataChanged();
                     });
}

void DataLink::detach()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}

Field *DataLink::field() const
{
    if (!m_dataSet || !m_dataSet->active() || m_fieldName.isEmpty())
        return nullptr;
    return m_dataSet->findField(m_fieldName);
}

bool DataLink::hasRow() const
{
    if (!m_dataSet || !m_dataSet->active())
        return false;
    return m_dataSet->state() == DataSetState::Insert || m_dataSet->currentRow() >= 0;
}

bool DataLink::editing() const
{
    return m_dataSet && m_dataSet->isEditing();
}

bool DataLink::canModify() const
{
    Field *f = field();
    if (!f || f->readOnly || !hasRow())
        return false;
    if (editing())
        return true;
    return m_dataSet->state() == DataSetState::Browse && autoEdit(m_dataSet) && m_dataSet->updateObject();
}

bool DataLink::edit()
{
    if (editing())
        return true;
    if (!canModify())
        return false;
    m_dataSet->edit();
    return editing();
}

Field &DataLink::fieldForWriting()
{
    Field *f = field();
    if (!f)
        throw Exception(QStringLiteral("Campo %1 não encontrado").arg(m_fieldName));
    if (f->readOnly)
        throw Exception(QStringLiteral("O campo %1 não pode ser modificado.").arg(f->fieldName()));
    if (!edit())
        throw Exception(QStringLiteral("O registro não está em edição."));
    return *field(); // edit() may have rebuilt the row
}

void DataLink::refuseNul(const Value &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(u'\0')))
        throw Exception(QStringLiteral("O texto tem um caractere nulo (código 0), que o banco de dados não guarda: "
                                       "ele não foi aceito. Retire esse caractere e digite o texto de novo."));
}

void DataLink::write(const Value &value)
{
    refuseNul(value);
    Field &f = fieldForWriting();
    if (value.isNull() || !value.isValid())
        f.clear();
    else
        f.setValue(value);
}

void DataLink::writeText(const QString &text)
{
    refuseNul(text);
    if (text.isEmpty())
        write(Value());
    else
        fieldForWriting().setAsString(text);
}

QString DataLink::editText() const
{
    Field *f = field();
    if (!f || !hasRow())
        return {};
    if (f->onGetText)
        return f->onGetText(*f, false);
    return f->asString();
}

QString DataLink::displayText() const
{
    Field *f = field();
    if (!f || !hasRow())
        return {};
    return f->displayText();
}

void DataLink::setAutoEdit(Query *dataSet, bool on)
{
    if (!dataSet)
        return;
    dataSet->setProperty(kAutoEdit, on);
    for (DataLink *l : std::as_const(links()))
        if (l->m_dataSet == dataSet)
            emit l->editingChanged();
}

bool DataLink::autoEdit(const Query *dataSet)
{
    if (!dataSet)
        return false;
    const QVariant v = dataSet->property(kAutoEdit);
    return !v.isValid() || v.toBool();
}

void DataLink::updateRecord(Query *dataSet)
{
    const QList<DataLink *> all = links();
    for (DataLink *l : all)
        if (l->m_dataSet == dataSet && l->updateData)
            l->updateData();
}
