package kxtest;

/** Prints how deep main's thread recurses before its stack overflows. */
public final class Depth {
  private static int depth;

  private static void down() {
    depth++;
    down();
  }

  public static void main(String[] args) {
    try {
      down();
    } catch (StackOverflowError e) {
      System.out.println(depth);
    }
  }
}
