#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <memory>
#include <vector>

// Written lines live in chunks that never move. A copy of the document
// shares the chunks, and writes its own into new ones.
class LinePieces
{
public:
    LinePieces() = default;
    LinePieces(const LinePieces &other) : m_chunks(other.m_chunks) {}
    LinePieces &operator=(const LinePieces &other)
    {
        m_chunks = other.m_chunks;
        m_free = nullptr;
        m_left = 0;
        return *this;
    }
    LinePieces(LinePieces &&) = default;
    LinePieces &operator=(LinePieces &&) = default;

    QByteArrayView keep(QByteArrayView bytes);
    QByteArrayView keep(QByteArrayView name, QByteArrayView value); // name=value
    void clear();

private:
    char *room(qsizetype bytes);

    std::vector<std::shared_ptr<char[]>> m_chunks;
    char *m_free = nullptr;
    qsizetype m_left = 0;
};
