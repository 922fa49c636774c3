// A library that loads but exports neither FolDlgDisp nor FormView.
extern "C" __attribute__((visibility("default"))) int vuvure_test_library_without_functions()
{
    return 0;
}
