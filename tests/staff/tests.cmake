tolka_add_test(tst_staff_tables tst_staff_tables.cpp staff_fixture.h)
tolka_add_test(tst_staff_menu tst_staff_menu.cpp staff_fixture.h GUI)
tolka_add_test(tst_staff_cli tst_staff_cli.cpp)
