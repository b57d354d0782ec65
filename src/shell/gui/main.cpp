#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    return 0;
}
