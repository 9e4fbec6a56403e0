// The C library's sine, cosine and rounding, by the x87 (a 387 or a 486DX; dos/start.S
// checks for one). FSIN and FCOS take arguments up to 2^63 in magnitude; FRNDINT rounds by
// the control word's mode, which FNINIT set to nearest, halves to even.
extern "C" {

double sin(double x) {
  asm("fsin" : "+t"(x));
  return x;
}

double cos(double x) {
  asm("fcos" : "+t"(x));
  return x;
}

double rint(double x) {
  asm("frndint" : "+t"(x));
  return x;
}
}
