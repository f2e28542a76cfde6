#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "app/form1.h"
#include "app/string_grid.h"

namespace app {

// Names and descriptions of the controls for screen readers.
//
// The edit boxes are named by the labels in front of them, which also become
// their buddies, so that a screen reader relates label and box. Buttons, the
// check box and the radio buttons are named by their captions as shown, that
// is without the accelerator's "&". A control that shows a hint is described
// by it; the two counters, whose visible text is only a number, are named by
// their hints too, and so is the grid.

namespace {

// A caption as it is shown: "&" marks the accelerator and is not drawn, "&&"
// stands for one "&".
QString ShownCaption(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            ++i;
            if (i == caption.size()) {
                break;
            }
        }
        shown += caption[i];
    }
    return shown;
}

void DescribeByHint(QWidget* control) {
    control->setAccessibleDescription(control->toolTip());
}

void NameByLabel(QLineEdit* edit, QLabel* label) {
    label->setBuddy(edit);
    edit->setAccessibleName(label->text());
}

void NameByCaption(QAbstractButton* button) {
    button->setAccessibleName(ShownCaption(button->text()));
    DescribeByHint(button);
}

void NameByHint(QWidget* control) {
    control->setAccessibleName(control->toolTip());
    DescribeByHint(control);
}

}  // namespace

void TForm1::SetAccessibleTexts() {
    NameByLabel(Edit1, Label1);
    NameByLabel(Edit2, Label2);
    NameByLabel(Edit3, Label3);

    const std::array<QAbstractButton*, 8> buttons = {
        BitBtn1, CheckBox1, Button1, RadioButton1, RadioButton2, RadioButton3, Button2, Button3};
    for (QAbstractButton* button : buttons) {
        NameByCaption(button);
    }

    NameByHint(Label6);
    NameByHint(Label7);
    NameByHint(StringGrid1);
}

}  // namespace app
