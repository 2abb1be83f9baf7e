# The year against another, and the referential.
tolka_add_test(tst_referential tst_referential.cpp)
tolka_add_test(tst_comparison tst_comparison.cpp)
tolka_add_test(tst_comparison_menu tst_comparison_menu.cpp GUI)

# Controls of a year: the codes, tolka-cli check, the window.
tolka_add_test(tst_controls tst_controls.cpp controls_fixture.h)
tolka_add_test(tst_controls_window tst_controls_window.cpp controls_fixture.h GUI)

# The dashboard's charts.
tolka_add_test(tst_dashboard tst_dashboard.cpp dashboard_fixture.h)
tolka_add_test(tst_dashboard_window tst_dashboard_window.cpp dashboard_fixture.h GUI)
