#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QVariant>

// What a window definition says of a control beyond Qt's own properties
// (a dynamic property of that name); invalid where it says nothing.
// QObject::property() would first search every property of the control's
// class for the name, which for a text box is dozens of comparisons, and
// the definition's names are asked of every control.
inline QVariant definitionValue(const QObject* control, const char* name)
{
    return control->dynamicPropertyNames().contains(QByteArrayView(name)) ? control->property(name) : QVariant();
}
