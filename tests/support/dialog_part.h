#pragma once
// A control of a dialog by its object name, the name screen readers and the
// settings know it by. A missing control ends the run at once, naming it.
#include <QObject>
#include <QString>
#include <QtGlobal>

template <class T>
T* part(const QObject& owner, const char* name)
{
    T* found = owner.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("%s has no control named %s of the type asked for", qPrintable(owner.objectName()), name);
    return found;
}
