// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon as a Windows icon file (.ico), from the same
// drawing as the window's icon, for the program's resource and the
// installer:
//
//     programator_windows_icon OUTPUT.ico SIZE...
//
// Every size becomes one image of the file, in the order given. Sizes below
// 256 are 32-bit bitmaps with their alpha channel (and an all-clear AND
// mask, which Windows ignores for 32-bit images); 256 is stored as PNG, as
// Windows expects for that size. Runs at build time, where there may be no
// display.
#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QTextStream>
#include <cstdint>
#include <vector>

#include "app/common/artwork.h"

namespace {

void PutU16(QByteArray& out, std::uint16_t value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

void PutU32(QByteArray& out, std::uint32_t value) {
    PutU16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

// A BITMAPINFOHEADER with the XOR image (BGRA, bottom-up) and the AND mask.
QByteArray BitmapImage(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int size = image.width();
    const int maskStride = ((size + 31) / 32) * 4;
    QByteArray out;
    PutU32(out, 40);        // biSize
    PutU32(out, size);      // biWidth
    PutU32(out, 2 * size);  // biHeight: the image and its mask
    PutU16(out, 1);         // biPlanes
    PutU16(out, 32);        // biBitCount
    PutU32(out, 0);         // biCompression: BI_RGB
    PutU32(out, size * size * 4 + maskStride * size);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    for (int y = size - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < size; ++x) {
            out.append(static_cast<char>(qBlue(line[x])));
            out.append(static_cast<char>(qGreen(line[x])));
            out.append(static_cast<char>(qRed(line[x])));
            out.append(static_cast<char>(qAlpha(line[x])));
        }
    }
    out.append(QByteArray(maskStride * size, '\0'));
    return out;
}

QByteArray PngImage(const QImage& image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream errors(stderr);

    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        errors << "usage: " << arguments.value(0) << " OUTPUT.ico SIZE...\n";
        return 2;
    }
    std::vector<int> sizes;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        bool ok = false;
        const int size = arguments[i].toInt(&ok);
        if (!ok || size <= 0 || size > 256) {
            errors << "not an icon size (1 to 256): " << arguments[i] << "\n";
            return 2;
        }
        sizes.push_back(size);
    }

    std::vector<QByteArray> images;
    for (int size : sizes) {
        const QImage image = app::DrawProgramIcon(size).toImage();
        if (image.width() != size || image.height() != size) {
            errors << "the drawing of size " << size << " came out " << image.width() << "x"
                   << image.height() << "\n";
            return 1;
        }
        images.push_back(size == 256 ? PngImage(image) : BitmapImage(image));
    }

    // ICONDIR, then one ICONDIRENTRY per image, then the images.
    QByteArray file;
    PutU16(file, 0);
    PutU16(file, 1);
    PutU16(file, static_cast<std::uint16_t>(sizes.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i];
        file.append(static_cast<char>(size == 256 ? 0 : size));  // width, 0 for 256
        file.append(static_cast<char>(size == 256 ? 0 : size));  // height
        file.append('\0');                                       // no palette
        file.append('\0');
        PutU16(file, 1);   // planes
        PutU16(file, 32);  // bits per pixel
        PutU32(file, static_cast<std::uint32_t>(images[i].size()));
        PutU32(file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const QByteArray& image : images) {
        file.append(image);
    }

    QSaveFile output(arguments[1]);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        output.write(file) != file.size() || !output.commit()) {
        errors << "cannot write " << arguments[1] << "\n";
        return 1;
    }
    return 0;
}
