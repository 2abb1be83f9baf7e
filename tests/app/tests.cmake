tolka_add_test(tst_qt_ui tst_qt_ui.cpp GUI)
tolka_add_test(tst_mnemonics tst_mnemonics.cpp GUI)
