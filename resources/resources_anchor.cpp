// The German resources are attached to this library by qt_add_resources; this file only
// gives the library an object of its own.
namespace comtorva_resources {
int anchor = 0;
}
