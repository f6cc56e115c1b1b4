package kxtest;

import java.util.List;

/** Static methods of every argument and result type that kxhost call handles. */
public final class Calls {
  private Calls() {}

  public static int negate(int x) { return -x; }
  public static long sameLong(long x) { return x; }
  public static double half(double x) { return x / 2; }
  public static boolean not(boolean x) { return !x; }
  public static short sameShort(short x) { return x; }
  public static byte sameByte(byte x) { return x; }
  public static float sameFloat(float x) { return x; }
  public static char sameChar(char x) { return x; }
  public static String echo(String x) { return x; }
  public static String nothing() { return null; }
  public static Object list() { return List.of(1, 2); }
  public static int[] array() { return new int[] {1, 2}; }
  public static boolean isEmpty(String x) { return x.isEmpty(); }

  /** Four arguments, one of each promoted C type of a variadic call. */
  public static String describe(int i, long j, double d, boolean z) {
    return "i=" + i + " j=" + j + " d=" + d + " z=" + z;
  }

  /** The narrow types, which a variadic call passes as int and double. */
  public static String narrow(byte b, short s, char c, float f) {
    return "b=" + b + " s=" + s + " c=" + c + " f=" + f;
  }

  /** Five arguments: more than the variadic forms are built for. */
  public static String five(int i, long j, double d, boolean z, String s) {
    return describe(i, j, d, z) + " s=" + s;
  }

  public static void hello() { System.out.println("hello from Java"); }
  public static void print(String text, int times) {
    for (int i = 0; i < times; ++i) System.out.println(text);
  }

  public static void failVoid(String why) { throw new IllegalArgumentException(why); }
  public static int failInt(int x) { return 10 / x; }
}
