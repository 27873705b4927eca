#include "compound_file.h"

#include <QtEndian>

#include <algorithm>

namespace vd {

namespace {

constexpr quint32 kSectorSize = 512;
constexpr quint32 kIdsPerSector = kSectorSize / 4;
constexpr quint32 kHeaderFatEntries = 109;
constexpr quint32 kMiniStreamCutoff = 4096;
constexpr quint32 kDirEntrySize = 128;

constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kNoStream = 0xFFFFFFFF;

constexpr quint8 kStreamObject = 2;
constexpr quint8 kRootObject = 5;
constexpr quint8 kBlack = 1;

quint32 sectorsFor(quint64 bytes, quint32 per) {
    return quint32((bytes + per - 1) / per);
}

void put16(QByteArray& bytes, qsizetype at, quint16 value) {
    qToLittleEndian(value, bytes.data() + at);
}
void put32(QByteArray& bytes, qsizetype at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
}

// One 128-byte directory entry; unused entries keep their sibling and child
// pointers at "no stream" and everything else zero.
void putDirEntry(QByteArray& bytes, qsizetype at, const QString& name, quint8 type, quint32 child,
                 quint32 start, quint32 size) {
    put32(bytes, at + 0x44, kNoStream);
    put32(bytes, at + 0x48, kNoStream);
    put32(bytes, at + 0x4C, child);
    if (type == 0)
        return;
    const QString limited = name.left(31);
    for (qsizetype i = 0; i < limited.size(); ++i)
        put16(bytes, at + 2 * i, limited.at(i).unicode());
    put16(bytes, at + 0x40, quint16(2 * (limited.size() + 1)));
    bytes[at + 0x42] = char(type);
    bytes[at + 0x43] = char(kBlack);
    put32(bytes, at + 0x74, start);
    put32(bytes, at + 0x78, size);
}

} // namespace

QByteArray compoundFile(const QString& streamName, QByteArray stream) {
    if (quint32(stream.size()) < kMiniStreamCutoff)
        stream.append(QByteArray(kMiniStreamCutoff - stream.size(), '\0'));

    // Sectors in file order: the stream, one directory sector, the FAT, the DIFAT.
    // The FAT covers itself and the DIFAT, so grow both until they settle.
    const quint32 streamSectors = sectorsFor(stream.size(), kSectorSize);
    const quint32 dirSector = streamSectors;
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 fat = sectorsFor(total, kIdsPerSector);
        const quint32 difat =
            fat > kHeaderFatEntries ? sectorsFor(fat - kHeaderFatEntries, kIdsPerSector - 1) : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fatSectors;
    const quint32 totalSectors = firstDifat + difatSectors;

    QByteArray file(qsizetype(totalSectors + 1) * kSectorSize, '\0');
    const auto sectorOffset = [](quint32 sector) { return qsizetype(sector + 1) * kSectorSize; };

    // Header.
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    std::copy_n(kSignature, 8, file.data());
    put16(file, 0x18, 0x003E); // minor version
    put16(file, 0x1A, 0x0003); // major version 3
    put16(file, 0x1C, 0xFFFE); // little-endian
    put16(file, 0x1E, 9);      // 2^9 = 512-byte sectors
    put16(file, 0x20, 6);      // 2^6 = 64-byte mini sectors
    put32(file, 0x2C, fatSectors);
    put32(file, 0x30, dirSector);
    put32(file, 0x38, kMiniStreamCutoff);
    put32(file, 0x3C, kEndOfChain); // no mini FAT
    put32(file, 0x40, 0);
    put32(file, 0x44, difatSectors ? firstDifat : kEndOfChain);
    put32(file, 0x48, difatSectors);
    for (quint32 i = 0; i < kHeaderFatEntries; ++i)
        put32(file, 0x4C + 4 * i, i < fatSectors ? firstFat + i : kFreeSector);

    // The stream.
    std::copy(stream.cbegin(), stream.cend(), file.begin() + sectorOffset(0));

    // Directory: the root storage and the stream, its only child.
    const qsizetype dir = sectorOffset(dirSector);
    putDirEntry(file, dir, QStringLiteral("Root Entry"), kRootObject, 1, kEndOfChain, 0);
    putDirEntry(file, dir + kDirEntrySize, streamName, kStreamObject, kNoStream, 0, quint32(stream.size()));
    for (quint32 i = 2; i < kSectorSize / kDirEntrySize; ++i)
        putDirEntry(file, dir + i * kDirEntrySize, {}, 0, kNoStream, 0, 0);

    // FAT: the stream's chain, the directory's, and the marks of the FAT and DIFAT sectors.
    const qsizetype fat = sectorOffset(firstFat);
    const auto setFat = [&](quint32 sector, quint32 next) { put32(file, fat + 4 * qsizetype(sector), next); };
    for (quint32 i = 0; i < fatSectors * kIdsPerSector; ++i)
        setFat(i, kFreeSector);
    for (quint32 i = 0; i < streamSectors; ++i)
        setFat(i, i + 1 == streamSectors ? kEndOfChain : i + 1);
    setFat(dirSector, kEndOfChain);
    for (quint32 i = 0; i < fatSectors; ++i)
        setFat(firstFat + i, kFatSector);
    for (quint32 i = 0; i < difatSectors; ++i)
        setFat(firstDifat + i, kDifatSector);

    // DIFAT sectors: the FAT sectors beyond the header's 109, 127 to a sector,
    // each sector ending with the next one's number.
    for (quint32 d = 0; d < difatSectors; ++d) {
        const qsizetype at = sectorOffset(firstDifat + d);
        for (quint32 i = 0; i < kIdsPerSector - 1; ++i) {
            const quint32 index = kHeaderFatEntries + d * (kIdsPerSector - 1) + i;
            put32(file, at + 4 * i, index < fatSectors ? firstFat + index : kFreeSector);
        }
        put32(file, at + 4 * (kIdsPerSector - 1), d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
    }
    return file;
}

} // namespace vd
