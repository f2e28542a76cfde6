#include "app/form1.h"

// Names and descriptions of the controls for screen readers.

void TForm1::SetAccessibleTexts() {}
