package kxtest;

/** No main method at all. */
public final class NoMain {
  public static int value() { return 1; }
}
