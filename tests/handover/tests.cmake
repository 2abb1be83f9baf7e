# Tests of the workbook, the PDF document and their buttons and commands, read back with
# real readers (unzip, poppler-utils, LibreOffice when installed).
tolka_add_test(tst_workbook tst_workbook.cpp handover_fixture.h)
tolka_add_test(tst_pdf tst_pdf.cpp handover_fixture.h)
tolka_add_test(tst_handover_cli tst_handover_cli.cpp handover_fixture.h)
tolka_add_test(tst_handover_window tst_handover_window.cpp handover_fixture.h GUI)
tolka_add_test(tst_other_locale tst_other_locale.cpp handover_fixture.h)
tolka_add_test(tst_handover_memory tst_handover_memory.cpp)
