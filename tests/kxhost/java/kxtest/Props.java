package kxtest;

/** Prints the system properties named as arguments, then the largest heap in MB. */
public final class Props {
  public static void main(String[] args) {
    for (String name : args) System.out.println(name + "=" + System.getProperty(name));
    System.out.println("max heap MB=" + Runtime.getRuntime().maxMemory() / (1024 * 1024));
  }

  /** The same for one property, as a call result. */
  public static String property(String name) {
    return System.getProperty(name);
  }

  public static boolean assertionsEnabled() {
    boolean enabled = false;
    assert enabled = true;
    return enabled;
  }
}
