#include "app/form1.h"

// The entry editor's handlers.

void TForm1::BitBtn1Click() {}

void TForm1::Button2Click() {}

void TForm1::Edit2Change() {}

void TForm1::Edit3Change() {}
