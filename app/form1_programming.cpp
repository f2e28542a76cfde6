#include "app/form1.h"

// The programming run's handlers.

void TForm1::Button1Click() {}

void TForm1::Timer1Timer() {}
