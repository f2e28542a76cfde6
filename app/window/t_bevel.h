// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace app {

// An etched (lowered) frame or a single etched line along the bottom edge of
// its rectangle. It only draws: mouse input passes through to what lies under it.
class TBevel : public QWidget {
public:
    enum class Shape { Frame, BottomLine };

    TBevel(Shape shape, QWidget* parent);
    Shape shape() const { return m_shape; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
};

}  // namespace app
