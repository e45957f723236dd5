#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

// A broken promise of the code under test ends the run like a crash, so libFuzzer keeps the input.
inline void require(bool holds, const char *promise, const QString &input)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken: %s\ninput: %s\n", promise, input.toUtf8().toHex(' ').constData());
    std::abort();
}

// The fuzzer's bytes as text, the way a pasted or typed input reaches the program.
inline QString fuzzText(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}
