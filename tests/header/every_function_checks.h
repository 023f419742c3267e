/* Every function of the interface called through the declarations of
 * fictif.h, each result checked: shared by the C hosts that link to the
 * library (MinGW, and the MSVC-ABI host). The includer defines
 * CHECK(condition) and SAME(text, expected). */
#ifndef FICTIF_TESTS_EVERY_FUNCTION_CHECKS_H
#define FICTIF_TESTS_EVERY_FUNCTION_CHECKS_H

#include "fictif.h"

/* Calls the library through its std and c exports and compares each result with a literal or, for
   names in the second half, with the pointer the std export returns. Both functions work on the
   same device outputs, so c_operations must run after std_operations: it reads back the 42 written
   there. Within each, a write comes before the read-back that depends on it. */
static void std_operations(void)
{
    CHECK(stdea(2) == 6);
    CHECK(stdead(1) == 3.33);
    CHECK(stdeb(1) == 1);
    CHECK(stdsa(0, 42) == 42);
    CHECK(stdrsa(0) == 42);
    CHECK(stdsad(0, 2.5) == 2.5);
    CHECK(stdrsad(0) == 2.5);
    CHECK(stdsb(2, 5) == 5);
    /* The write handed back 5 as given, but the relay's state reads as 1. */
    CHECK(stdrsb(2) == 1);
    /* The literal is split because the hex escape would otherwise take the next "e" as a digit. */
    CHECK(SAME(stdnea(0), "entr\xE9" "e fictive 0"));
    CHECK(SAME(stdnead(2), "temp\xE9" "rature fictive\xB0" "C"));
    CHECK(SAME(stdnsa(0), "sortie analogique fictive"));
    CHECK(SAME(stdnsad(0), "SA 0 fictive (volts)"));
    CHECK(SAME(stdneb(1), "EB fictive 1"));
    CHECK(SAME(stdnsb(3), "Relais fictif 3"));
    CHECK(SAME(stdtitre(), "Appareil fictif"));
    CHECK(SAME(stddetail(), "Appareil fictif, DLL faite en Korvex par Tarvonelle, le 2 mars 2012"));

    CHECK(stdeadouble(1.9) == 3.33);
    CHECK(SAME(stdneadouble(0.5), "entr\xE9" "e analogique fictive 0"));
    CHECK(stdsadouble(0.7, 2.25) == 2.25);
    CHECK(SAME(stdnsadouble(0.0), "SA 0 fictive (volts)"));
    CHECK(stdebdouble(5.0) == 777.0);
    CHECK(SAME(stdnebdouble(0.0), "EB fictive 0"));
    CHECK(stdsbdouble(3.0, -2.5) == -2.0);
    CHECK(SAME(stdnsbdouble(1.0), "Relais fictif 1"));

    CHECK(SAME(stdeadstr("2"), "6.660000"));
    CHECK(SAME(stdneadstr("1"), "EA fictive 1 (volts)"));
    /* The text answer has float precision: 123456789 lies between the floats 123456784 and
       123456792, and the nearer is printed. The stored output keeps the full double. */
    CHECK(SAME(stdsadstr("0", "123456789"), "123456792.000000"));
    CHECK(stdrsad(0) == 123456789.0);
    CHECK(SAME(stdnsadstr("0"), "SA 0 fictive (volts)"));
    CHECK(SAME(stdebstr("2"), "777.000000"));
    CHECK(SAME(stdnebstr("1"), "EB fictive 1"));
    CHECK(SAME(stdsbstr("1", "16777217"), "16777216.000000"));
    CHECK(SAME(stdnsbstr("4"), ""));
}

static void c_operations(void)
{
    CHECK(cea(-1) == -3);
    CHECK(cead(3) == -777.0);
    CHECK(ceb(2) == 777);
    CHECK(csa(1, 5) == 777);
    /* Still 42 after the double writes to output 0: integer and double values are held apart. */
    CHECK(crsa(0) == 42);
    CHECK(csad(0, -1.5) == -1.5);
    CHECK(crsad(0) == -1.5);
    /* A refused write also returns its value, so only the 777 read back shows that relay 4 is not
       served. */
    CHECK(csb(4, 1) == 1);
    CHECK(crsb(4) == 777);
    /* Compares addresses, not characters: both exports must return the same stored name. */
    CHECK(cnea(1) == stdnea(1));
    CHECK(cnead(1) == stdnead(1));
    CHECK(cnsa(0) == stdnsa(0));
    CHECK(cnsad(0) == stdnsad(0));
    CHECK(cneb(0) == stdneb(0));
    CHECK(cnsb(0) == stdnsb(0));
    CHECK(ctitre() == stdtitre());
    CHECK(cdetail() == stddetail());

    CHECK(ceadouble(-1.9) == -3.33);
    CHECK(cneadouble(2.7) == stdnead(2));
    /* Channels truncate toward zero, so -0.5 reaches output 0, where rounding down would give -1. */
    CHECK(csadouble(-0.5, 1.0) == 1.0);
    CHECK(cnsadouble(0.0) == stdnsad(0));
    CHECK(cebdouble(1.0) == 1.0);
    CHECK(cnebdouble(1.0) == stdneb(1));
    CHECK(csbdouble(0.0, 5.7) == 5.0);
    CHECK(cnsbdouble(2.0) == stdnsb(2));

    CHECK(SAME(ceadstr("-1"), "-3.330000"));
    CHECK(cneadstr("2") == stdnead(2));
    /* Number parsing stops at the comma, leaving 2. */
    CHECK(SAME(csadstr("0", "2,5"), "2.000000"));
    CHECK(cnsadstr("0") == stdnsad(0));
    CHECK(SAME(cebstr("1"), "1.000000"));
    CHECK(cnebstr("0") == stdneb(0));
    CHECK(SAME(csbstr("3", "-2.5"), "-2.000000"));
    CHECK(cnsbstr("3") == stdnsb(3));
}

#endif
