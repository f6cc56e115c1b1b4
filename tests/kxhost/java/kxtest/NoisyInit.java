package kxtest;

/** A static initializer that writes to standard error, then fails. */
public final class NoisyInit {
  static {
    System.err.println("initializer speaks");
    if (Boolean.TRUE) throw new IllegalStateException("initializer fails");
  }

  public static void main(String[] args) {}
}
