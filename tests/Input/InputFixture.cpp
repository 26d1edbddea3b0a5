/*
 * Holds the pointer that leads static callbacks to the running test.
 */
#include "InputFixture.h"

InputTest* InputTest::s_current = nullptr;
