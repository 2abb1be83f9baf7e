tolka_add_test(tst_qt_ui tst_qt_ui.cpp GUI)
