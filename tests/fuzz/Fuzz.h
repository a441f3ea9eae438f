#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

// A fuzz target is one function over bytes. libFuzzer calls it in the fuzz build;
// the corpus replay (a plain ctest) calls it once per stored input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// A property every input must keep; a break aborts, so both drivers report it.
#define FUZZ_EXIGE(cond, what)                                                        \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "property broken: %s (%s)\n", what, #cond);          \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

// Reads the input in pieces: bytes, small numbers, texts.
class Leitor {
public:
    Leitor(const uint8_t *d, size_t n) : m_d(d), m_n(n) {}
    bool fim() const { return m_i >= m_n; }
    uint8_t byte() { return m_i < m_n ? m_d[m_i++] : 0; }
    double numero()
    {
        double v = 0;
        unsigned char b[sizeof v] = {};
        for (unsigned char &x : b)
            x = byte();
        std::memcpy(&v, b, sizeof v);
        return v;
    }
    qint64 inteiro()
    {
        qint64 v = 0;
        unsigned char b[sizeof v] = {};
        for (unsigned char &x : b)
            x = byte();
        std::memcpy(&v, b, sizeof v);
        return v;
    }
    QString texto(size_t maximo = 255)
    {
        const size_t n = std::min<size_t>(byte() % (maximo + 1), m_n - std::min(m_i, m_n));
        const QString t = QString::fromUtf8(reinterpret_cast<const char *>(m_d + m_i), qsizetype(n));
        m_i += n;
        return t;
    }
    QByteArray bytesResto()
    {
        const QByteArray b(reinterpret_cast<const char *>(m_d + std::min(m_i, m_n)), qsizetype(m_n - std::min(m_i, m_n)));
        m_i = m_n;
        return b;
    }
    QString resto()
    {
        const QString t = QString::fromUtf8(reinterpret_cast<const char *>(m_d + m_i), qsizetype(m_n - std::min(m_i, m_n)));
        m_i = m_n;
        return t;
    }

private:
    const uint8_t *m_d;
    size_t m_n, m_i = 0;
};
