#pragma once

#include <QByteArray>

// The two contents the crash writer alternates: large, of different sizes and bytes, so that
// any cut or mix of them equals neither.
inline QByteArray crashContent(int which)
{
    return which == 0 ? QByteArray(1024 * 1024, 'a') : QByteArray(512 * 1024 + 517, 'b');
}
